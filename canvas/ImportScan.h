#pragma once

// The import window's folder scan: the files of a folder (and of its
// subfolders) that match the masks, as pictures, and the bitmap resources of
// the executables among them. Pictures are not decoded here: whether a file is
// a readable picture is found out when the user picks it. The scan runs on a
// worker of its own, one scan at a time; a new one stops and joins the last.

#include "support/Worker.h"

#include <functional>
#include <mutex>
#include <stop_token>
#include <string>

class CDib;
struct IoResult;

// A found file: a picture (id -1), or bitmap resource id (counted from 0 in
// the executable's bitmap directory) of an executable.
struct SFoundFile
{
    std::string path;
    int id = -1;
    friend bool operator==(const SFoundFile&, const SFoundFile&) = default;
};

struct SImportScanRequest
{
    // Absolute, ending with "/".
    std::string root;
    // Comma-separated, each as typed ("*.png", "*tif"); empty means every file.
    std::string masks;
    bool subfolders = true;
};

using FoundFile = std::function<void(SFoundFile)>;
using EnteredFolder = std::function<void(const std::string&)>;
using PassedOverPath = std::function<void(const std::string&)>;

// The scan itself, on the caller's thread: per folder, each mask in order over
// the folder's files in name order, then (with subfolders) its folders. Folders
// whose name starts with "." and links to folders are not entered; a folder or a
// matching file whose whole path is longer than the system opens is passed over
// and told to passedOver. False when stopped.
bool ScanImportFolder(const SImportScanRequest& request, std::stop_token stop, const FoundFile& found,
    const EnteredFolder& entered = {}, const PassedOverPath& passedOver = {});

// The bitmap resources of an executable, one found file each. The result is
// the number listed, or for a file without a bitmap directory 1 when it is an
// executable at all ("MZ") and 0 when it is not: either way, not a picture.
int ListExecutableBitmaps(const std::string& path, std::stop_token stop, const FoundFile& found);

// Bitmap resource index of an executable into picture; its bit count, or 0
// with the reason: CannotRead when the resource cannot be had, the decoder's
// reason when its bytes are no bitmap. They are read only within the
// resource's own length.
int LoadExecutableBitmap(const std::string& path, int index, CDib* picture, IoResult* result);

class CImportScan
{
public:
    explicit CImportScan(qn::support::PostToOwner post);

    // Stops and joins a running scan first. onFound and onFinished run on the
    // owner's thread; after Stop, nothing of the stopped scan but its finished
    // notice arrives.
    void Start(const SImportScanRequest& request, std::function<void(SFoundFile)> onFound,
        std::function<void()> onFinished);
    void Stop();
    bool IsRunning() const { return m_worker.IsRunning(); }

    // The folder the scan entered last, once per change; false when it has not changed.
    bool TakeFolder(std::string* folder);
    // The folders and files the scan passed over so far for their path's length.
    size_t PassedOver();

private:
    std::mutex m_lock; // guards the folder and its flag
    std::string m_folder;
    bool m_folderChanged = false;
    size_t m_passedOver = 0;
    // Last: its thread reads the members above until it is joined.
    qn::support::CWorker<SFoundFile> m_worker;
};
