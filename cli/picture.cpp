// SPDX-License-Identifier: Apache-2.0
#include "picture.h"

#include "conversion/picture_format.h"
#include "module_path.h"
#include "plot/hydrograph_bytes.h"
#include "plot/hydrograph_drawing.h"
#include "plot/plot_module.h"
#include "plot/svg_surface.h"
#include "runtime/platform.h"

#if defined(ZUR_GDIPLUS_PICTURES)
#include "plot_gdiplus/gdiplus_picture.h"
#endif

#include <string>

namespace zur {

namespace {

#if defined(ZUR_GDIPLUS_PICTURES)

// Windows draws a PNG picture itself, through GDI+: nothing to find or ready beforehand.
struct {
    // Without a prepare function, run() skips that step.
    void (*prepare)() = nullptr;
} module;

Result<std::string> drawPng(const HydrographLines& lines, const std::string& path, int width,
                            int height) {
    std::string png = gdiplusPngPicture(lines, PictureView{width, height, false, {}});
    // Empty output from GDI+ is taken as a failed drawing.
    if (png.empty()) {
        return fileAccessError(path, "cannot be drawn: GDI+ could not draw the picture");
    }
    return png;
}

#else

// The module's entry points. render and free are required and prepare may be null, as findModule
// accepts.
struct PlotModule {
    zur_plot_render_fn render = nullptr;
    zur_plot_prepare_fn prepare = nullptr;
    zur_plot_free_fn free = nullptr;
};

// Beside the program in a build, or where the package puts it.
std::vector<std::string> modulePaths() {
    return pictureModulePaths(programFolder(), ZUR_PLOT_MODULE_NAME, ZUR_PLOT_MODULE_FROM_BINDIR);
}

PlotModule findModule(std::string& problem) {
    std::string refused; // a module of another version is the thing to say, found or not later
    for (const std::string& candidate : modulePaths()) {
        // On failure loadModule leaves its reason in problem. If no candidate loads, the last
        // reason stays.
        void* module = loadModule(candidate, problem);
        if (module == nullptr) {
            continue;
        }
        // A module of another build would read the picture wrongly: it is refused, not tried.
        const auto version =
            reinterpret_cast<zur_plot_version_fn>(moduleSymbol(module, ZUR_PLOT_VERSION_SYMBOL));
        // A missing version function counts as another version and is reported as "none".
        if (version == nullptr || version() != ZUR_PLOT_VERSION) {
            refused = candidate + " is a picture module of another version (" +
                      (version == nullptr ? std::string("none") : std::to_string(version())) +
                      "; this program needs " + std::to_string(ZUR_PLOT_VERSION) + ")";
            continue;
        }
        PlotModule found;
        found.render =
            reinterpret_cast<zur_plot_render_fn>(moduleSymbol(module, ZUR_PLOT_RENDER_SYMBOL));
        found.prepare =
            reinterpret_cast<zur_plot_prepare_fn>(moduleSymbol(module, ZUR_PLOT_PREPARE_SYMBOL));
        found.free = reinterpret_cast<zur_plot_free_fn>(moduleSymbol(module, ZUR_PLOT_FREE_SYMBOL));
        // A module missing render or free is passed over, with problem naming the first one
        // missing, and the next candidate is tried.
        if (found.render != nullptr && found.free != nullptr) {
            return found;
        }
        problem =
            "the picture module has no " +
            std::string(found.render == nullptr ? ZUR_PLOT_RENDER_SYMBOL : ZUR_PLOT_FREE_SYMBOL);
    }
    // A refused version outranks any other problem met, even one met after it.
    if (!refused.empty()) {
        problem = refused;
    }
    return {};
}

// Found once, on the drawer's thread.
PlotModule module;
// Both are written in run() on the drawer's thread and read by drawPng, which runs as that
// thread's job.
std::string moduleProblem;

Result<std::string> drawPng(const HydrographLines& lines, const std::string& path, int width,
                            int height) {
    // A null render means findModule found no usable module. moduleProblem says why, and the
    // folders searched are listed.
    if (module.render == nullptr) {
        return fileAccessError(path, "cannot be drawn: pictures need the picture module " +
                                         std::string(ZUR_PLOT_MODULE_NAME) + ", looked for in " +
                                         foldersOf(modulePaths()) + ": " + moduleProblem);
    }
    const std::string bytes = linesToBytes(lines);
    // The module writes its reason here. Zero-filling makes an unwritten buffer read as an empty
    // reason.
    char error[256] = {};
    std::size_t size = 0;
    unsigned char* png = module.render(reinterpret_cast<const unsigned char*>(bytes.data()),
                                       bytes.size(), width, height, &size, error, sizeof error);
    if (png == nullptr) {
        return fileAccessError(path, std::string("cannot be drawn: ") + error);
    }
    // The bytes are copied out before being handed back to the module's own free.
    std::string out(reinterpret_cast<const char*>(png), size);
    module.free(png);
    return out;
}

#endif

} // namespace

bool isPicturePath(const std::string& path) {
    return pictureFormatOf(path).has_value();
}

// thread_ is declared last, so every field run() reads is set up before the thread starts.
PictureDrawer::PictureDrawer(bool png) : png_(png), thread_([this] { run(); }) {}

PictureDrawer::~PictureDrawer() {
    {
        std::lock_guard lock(mutex_);
        // stopping_ ends either of run()'s waits. The join then waits for any readying already
        // under way.
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void PictureDrawer::begin() {
    {
        std::lock_guard lock(mutex_);
        begun_ = true;
    }
    changed_.notify_all();
}

std::int64_t PictureReadyingFiles::read(FileHandle file, char* data, std::size_t size) {
    // call_once lets only the first read begin the readying; every later read passes straight to
    // the system's file system.
    std::call_once(begun_, [this] { drawer_.begin(); });
    return FileSystem::read(file, data, size);
}

void PictureDrawer::run() {
    {
        std::unique_lock lock(mutex_);
        // Readying starts on begin(), or on a draw() that came without one. A stop with neither
        // ends the thread.
        changed_.wait(lock, [&] { return begun_ || job_ || stopping_; });
        if (!png_ || (stopping_ && !job_)) {
            return; // nothing to ready: an SVG picture, or a run that failed before its pass
        }
    }
#if !defined(ZUR_GDIPLUS_PICTURES)
    // The module is looked for only once, and the module state is shared with drawPng.
    if (module.render == nullptr) {
        module = findModule(moduleProblem);
    }
#endif
    if (module.prepare != nullptr) {
        module.prepare();
    }
    std::unique_lock lock(mutex_);
    // The picture is drawn here, on the thread that readied the module, once draw() hands over its
    // job.
    changed_.wait(lock, [&] { return job_ || stopping_; });
    if (job_) {
        job_();
        jobDone_ = true;
        changed_.notify_all();
    }
}

Result<std::string> PictureDrawer::draw(const HydrographLines& lines, const std::string& path,
                                        int width, int height) {
    if (!png_) {
        return svgPicture(lines, PictureView{width, height, false, {}});
    }
    // This placeholder is overwritten by the job. The job captures it by reference, which holds
    // because draw() waits for jobDone_ before returning.
    Result<std::string> result(RunError{});
    std::unique_lock lock(mutex_);
    job_ = [&] { result = drawPng(lines, path, width, height); };
    changed_.notify_all();
    // The wait releases the lock so that run() can take the job and set jobDone_.
    changed_.wait(lock, [&] { return jobDone_; });
    return result;
}

} // namespace zur
