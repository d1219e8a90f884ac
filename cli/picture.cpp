#include "picture.h"

#include "module_path.h"
#include "plot/plot_module.h"
#include "runtime/platform.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace zur {

namespace {

// Either case: ASCII letters only, as the extensions are.
bool endsWith(const std::string& path, const char* extension) {
    const std::size_t n = std::strlen(extension);
    return path.size() >= n &&
           std::equal(extension, extension + n, path.end() - static_cast<std::ptrdiff_t>(n),
                      [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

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
        void* module = loadModule(candidate, problem);
        if (module == nullptr) {
            continue;
        }
        // A module of another build would read the picture wrongly: it is refused, not tried.
        const auto version =
            reinterpret_cast<zur_plot_version_fn>(moduleSymbol(module, ZUR_PLOT_VERSION_SYMBOL));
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
        if (found.render != nullptr && found.free != nullptr) {
            return found;
        }
        problem =
            "the picture module has no " +
            std::string(found.render == nullptr ? ZUR_PLOT_RENDER_SYMBOL : ZUR_PLOT_FREE_SYMBOL);
    }
    if (!refused.empty()) {
        problem = refused;
    }
    return {};
}

// Found once, on the drawer's thread.
PlotModule module;
std::string moduleProblem;

Result<std::string> drawPicture(const HydrographLines& lines, const std::string& path, int width,
                                int height) {
    if (module.render == nullptr) {
        return fileAccessError(path, "cannot be drawn: pictures need the picture module " +
                                         std::string(ZUR_PLOT_MODULE_NAME) + ", looked for in " +
                                         foldersOf(modulePaths()) + ": " + moduleProblem);
    }
    const PlotPicture picture(lines);
    char error[256] = {};
    std::size_t size = 0;
    unsigned char* bytes = module.render(&picture.picture(), width, height,
                                         endsWith(path, ".svg") ? ZUR_PLOT_SVG : ZUR_PLOT_PNG,
                                         &size, error, sizeof error);
    if (bytes == nullptr) {
        return fileAccessError(path, std::string("cannot be drawn: ") + error);
    }
    std::string out(reinterpret_cast<const char*>(bytes), size);
    module.free(bytes);
    return out;
}

} // namespace

bool isPicturePath(const std::string& path) {
    return endsWith(path, ".png") || endsWith(path, ".svg");
}

PictureDrawer::PictureDrawer() : thread_([this] { run(); }) {}

PictureDrawer::~PictureDrawer() {
    {
        std::lock_guard lock(mutex_);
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

void PictureDrawer::run() {
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return begun_ || job_ || stopping_; });
        if (stopping_ && !job_) {
            return; // the run failed before its pass: nothing to ready
        }
    }
    if (module.render == nullptr) {
        module = findModule(moduleProblem);
    }
    if (module.prepare != nullptr) {
        module.prepare();
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return job_ || stopping_; });
    if (job_) {
        job_();
        jobDone_ = true;
        changed_.notify_all();
    }
}

Result<std::string> PictureDrawer::draw(const HydrographLines& lines, const std::string& path,
                                        int width, int height) {
    Result<std::string> result(RunError{});
    std::unique_lock lock(mutex_);
    job_ = [&] { result = drawPicture(lines, path, width, height); };
    changed_.notify_all();
    changed_.wait(lock, [&] { return jobDone_; });
    return result;
}

} // namespace zur
