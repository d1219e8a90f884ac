#include "picture.h"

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

// Beside the program in a build, or where the package puts it.
zur_plot_render_fn renderFunction(std::string& problem) {
    static zur_plot_render_fn render = nullptr;
    if (render != nullptr) {
        return render;
    }
    const std::string folder = programFolder() + pathSeparator();
    std::string refused; // a module of another version is the thing to say, found or not later
    for (const std::string& candidate :
         {folder + ZUR_PLOT_MODULE_NAME, folder + ZUR_PLOT_MODULE_FROM_BINDIR}) {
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
        render = reinterpret_cast<zur_plot_render_fn>(moduleSymbol(module, ZUR_PLOT_RENDER_SYMBOL));
        if (render != nullptr) {
            return render;
        }
        problem = "the picture module has no " ZUR_PLOT_RENDER_SYMBOL;
    }
    if (!refused.empty()) {
        problem = refused;
    }
    return nullptr;
}

} // namespace

bool isPicturePath(const std::string& path) {
    return endsWith(path, ".png") || endsWith(path, ".svg");
}

Result<std::string> drawPicture(const HydrographLines& lines, const std::string& path, int width,
                                int height) {
    std::string problem;
    const zur_plot_render_fn render = renderFunction(problem);
    if (render == nullptr) {
        return fileAccessError(path, "cannot be drawn: pictures need the picture module " +
                                         std::string(ZUR_PLOT_MODULE_NAME) +
                                         " beside the program: " + problem);
    }
    const PlotPicture picture(lines);
    char error[256] = {};
    std::size_t size = 0;
    unsigned char* bytes =
        render(&picture.picture(), width, height,
               endsWith(path, ".svg") ? ZUR_PLOT_SVG : ZUR_PLOT_PNG, &size, error, sizeof error);
    if (bytes == nullptr) {
        return fileAccessError(path, std::string("cannot be drawn: ") + error);
    }
    std::string out(reinterpret_cast<const char*>(bytes), size);
    std::free(bytes);
    return out;
}

} // namespace zur
