// SPDX-License-Identifier: Apache-2.0
#pragma once
// The console program's picture: an SVG picture drawn here, a PNG one by the picture module,
// loaded only when asked for, so that a run without one starts as fast as ever.

#include "conversion/hydrograph.h"
#include "runtime/file_system.h"
#include "runtime/run_error.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace zur {

/// Draws a picture. A PNG picture is drawn on a thread of its own that readies the module
/// (loading it and Qt, the offscreen platform, the fonts) from begin() on, so that this overlaps
/// the conversion's pass; Qt draws on the thread that made its application, so the picture is
/// drawn there. An SVG picture needs nothing readied and is drawn on the caller's thread.
class PictureDrawer {
public:
    explicit PictureDrawer(bool png);
    ~PictureDrawer(); // waits for the readying
    PictureDrawer(const PictureDrawer&) = delete;
    PictureDrawer& operator=(const PictureDrawer&) = delete;

    /// Starts the readying; draw() does, when this was not called.
    void begin();
    /// The bytes of `path`'s picture (PNG or SVG by its extension), `width` x `height` pixels.
    Result<std::string> draw(const HydrographLines& lines, const std::string& path, int width,
                             int height);

private:
    void run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> job_;
    bool begun_ = false;
    bool jobDone_ = false;
    bool stopping_ = false;
    bool png_;
    std::thread thread_;
};

/// The system's file system, for a run whose picture `drawer` draws: the source's first read
/// begins the drawer's readying. Loading the picture module holds the system's loader lock,
/// which starting a thread waits for; a run starts its threads before it reads its source, so
/// the module then loads while the pass runs without holding them up.
class PictureReadyingFiles final : public FileSystem {
public:
    explicit PictureReadyingFiles(PictureDrawer& drawer) : drawer_(drawer) {}
    std::int64_t read(FileHandle file, char* data, std::size_t size) override;

private:
    PictureDrawer& drawer_;
    std::once_flag begun_;
};

/// Whether `path` ends in a picture extension of ours (.png or .svg, either case).
bool isPicturePath(const std::string& path);

} // namespace zur
