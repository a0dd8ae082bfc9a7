#pragma once

// Starts tests/testutil/https_server.py for the life of the object: a loopback HTTPS server
// with its own certificate authority (see the script for its paths).

#include "testutil/TempDir.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace qn::test {

class HttpsServer
{
public:
    explicit HttpsServer(std::vector<std::string> options = {})
    {
        int toServer[2], fromServer[2];
        if (pipe(toServer) != 0 || pipe(fromServer) != 0)
            return;
        std::vector<std::string> args = { "/usr/bin/python3", std::string(QN_SOURCE_DIR) + "/tests/testutil/https_server.py",
            m_dir.path().string() };
        args.insert(args.end(), options.begin(), options.end());
        m_pid = fork();
        if (m_pid == 0) {
            dup2(toServer[0], 0);
            dup2(fromServer[1], 1);
            close(toServer[1]);
            close(fromServer[0]);
            std::vector<char*> argv;
            for (std::string& arg : args)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(toServer[0]);
        close(fromServer[1]);
        m_input = toServer[1];
        std::string line;
        char c;
        while (read(fromServer[0], &c, 1) == 1 && c != '\n')
            line += c;
        close(fromServer[0]);
        m_port = std::atoi(line.c_str());
    }
    ~HttpsServer()
    {
        if (m_input >= 0)
            close(m_input); // the server ends when its input closes
        if (m_pid > 0) {
            int status = 0;
            waitpid(m_pid, &status, 0);
        }
    }
    HttpsServer(const HttpsServer&) = delete;
    HttpsServer& operator=(const HttpsServer&) = delete;

    bool Running() const { return m_port > 0; }
    int Port() const { return m_port; }
    // The address of path on the server under the name its certificate carries.
    std::string Url(const std::string& path) const { return "https://localhost:" + std::to_string(m_port) + path; }
    std::string Authority() const { return (m_dir / "ca.pem").string(); }
    // With the version hold "release": lets the held version replies go, and whether one went.
    void Release() const { std::ofstream(m_dir / "release").close(); }
    bool Answered() const { return std::filesystem::exists(m_dir / "answered"); }
    // The /version/ requests so far, one "path agent" line each.
    std::string Requests() const
    {
        std::ifstream in(m_dir / "requests.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    TempDir m_dir;
    pid_t m_pid = -1;
    int m_input = -1;
    int m_port = 0;
};

} // namespace qn::test
