#!/usr/bin/env python3
"""A loopback HTTPS server with its own certificate authority, for download tests.

Usage: https_server.py FOLDER [--version-reply TEXT] [--version-hold MS | --version-hold release]
Writes FOLDER/ca.pem (the authority to trust) and prints the port on the first line of its
output once it listens. The certificate names "localhost" only, so a request to 127.0.0.1
meets a host-name mismatch. Ends when its standard input closes.

Paths:
  /status/CODE          answers CODE with the body "status CODE" (none for 204 and 304)
  /bytes/N              answers N bytes of "x"
  /redirect/N           N redirects on this server, then "arrived"
  /to-http              a redirect to a plain-http twin of this server, which answers
  /hold/MS              answers "held" after MS milliseconds
  /headers              answers with the header "X-Probe: here"
  /dated                answers "dated body" with a Last-Modified header
  /echo-headers         answers the request's headers, one "Name: value" line each
  /version/...          the version reply, after the version hold; the request goes to
                        FOLDER/requests.log as "path agent". With the hold "release", the
                        reply waits until the file FOLDER/release exists (at most a minute,
                        against a hang), and FOLDER/answered is made as it is sent.
"""
import http.server
import os
import ssl
import subprocess
import sys
import threading
import time
import urllib.parse


def make_certificates(folder):
    def openssl(*args):
        subprocess.run(["openssl", *args], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    ca_key, ca = os.path.join(folder, "ca.key"), os.path.join(folder, "ca.pem")
    key, csr, cert = (os.path.join(folder, n) for n in ("server.key", "server.csr", "server.pem"))
    ext = os.path.join(folder, "server.ext")
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", ca_key, "-out", ca, "-days", "2",
            "-subj", "/CN=Loopback test authority")
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr, "-subj", "/CN=localhost")
    with open(ext, "w") as f:
        f.write("subjectAltName=DNS:localhost\nbasicConstraints=CA:FALSE\n")
    openssl("x509", "-req", "-in", csr, "-CA", ca, "-CAkey", ca_key, "-CAcreateserial", "-out", cert,
            "-days", "2", "-extfile", ext)
    return cert, key


def main():
    folder = sys.argv[1]
    options = dict(zip(sys.argv[2::2], sys.argv[3::2]))
    version_reply = options.get("--version-reply", "11.1").encode("utf-8").decode("unicode_escape").encode("latin-1")
    hold = options.get("--version-hold", "0")
    version_hold = None if hold == "release" else int(hold) / 1000
    cert, key = make_certificates(folder)
    log_lock = threading.Lock()

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def answer(self, code, body, headers=()):
            self.send_response(code)
            for name, value in headers:
                self.send_header(name, value)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def do_GET(self):
            parts = urllib.parse.urlsplit(self.path).path.strip("/").split("/")
            if parts[0] == "status":
                code = int(parts[1])
                self.answer(code, b"" if code in (204, 304) else ("status %d" % code).encode())
            elif parts[0] == "bytes":
                self.answer(200, b"x" * int(parts[1]))
            elif parts[0] == "redirect":
                left = int(parts[1])
                if left == 0:
                    self.answer(200, b"arrived")
                else:
                    self.answer(302, b"", [("Location", "/redirect/%d" % (left - 1))])
            elif parts[0] == "to-http":
                self.answer(302, b"", [("Location", "http://localhost:%d/status/200" % plain.server_address[1])])
            elif parts[0] == "hold":
                time.sleep(int(parts[1]) / 1000)
                self.answer(200, b"held")
            elif parts[0] == "headers":
                self.answer(200, b"", [("X-Probe", "here")])
            elif parts[0] == "dated":
                self.answer(200, b"dated body", [("Last-Modified", "Wed, 21 Oct 2015 07:28:00 GMT")])
            elif parts[0] == "echo-headers":
                self.answer(200, str(self.headers).encode("latin-1"))
            elif parts[0] == "version":
                with log_lock, open(os.path.join(folder, "requests.log"), "a") as log:
                    log.write("%s %s\n" % (self.path, self.headers.get("User-Agent", "")))
                if version_hold is None:
                    release = os.path.join(folder, "release")
                    end = time.monotonic() + 60
                    while not os.path.exists(release) and time.monotonic() < end:
                        time.sleep(0.01)
                    open(os.path.join(folder, "answered"), "w").close()
                else:
                    time.sleep(version_hold)
                self.answer(200, version_reply)
            else:
                self.answer(404, b"not here")

    plain = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    plain.daemon_threads = True
    threading.Thread(target=plain.serve_forever, daemon=True).start()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(server.server_address[1], flush=True)
    sys.stdin.read()
    server.shutdown()
    plain.shutdown()


if __name__ == "__main__":
    main()
