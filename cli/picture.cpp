#include "picture.h"

#include "plot/plot_module.h"
#include "runtime/platform.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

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
    for (const std::string& candidate :
         {folder + ZUR_PLOT_MODULE_NAME, folder + ZUR_PLOT_MODULE_FROM_BINDIR}) {
        void* module = loadModule(candidate, problem);
        if (module == nullptr) {
            continue;
        }
        render = reinterpret_cast<zur_plot_render_fn>(moduleSymbol(module, ZUR_PLOT_RENDER_SYMBOL));
        if (render != nullptr) {
            return render;
        }
        problem = "the picture module has no " ZUR_PLOT_RENDER_SYMBOL;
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
    // The lines as plain C, pointing into `lines`, which outlives the call.
    std::vector<std::vector<zur_plot_point>> points;
    std::vector<std::vector<zur_plot_segment>> segments(lines.lines.size());
    std::vector<zur_plot_line> cLines;
    for (std::size_t i = 0; i < lines.lines.size(); ++i) {
        for (const auto& segment : lines.lines[i].segments) {
            std::vector<zur_plot_point> copy;
            copy.reserve(segment.size());
            for (const PlotPoint& p : segment) {
                copy.push_back({p.seconds, p.flow});
            }
            points.push_back(std::move(copy));
            segments[i].push_back({points.back().data(), points.back().size()});
        }
    }
    for (std::size_t i = 0; i < lines.lines.size(); ++i) {
        cLines.push_back({lines.lines[i].station.c_str(), segments[i].data(), segments[i].size()});
    }
    const zur_plot_picture picture{cLines.data(),
                                   cLines.size(),
                                   lines.title.c_str(),
                                   lines.firstSeconds,
                                   lines.lastSeconds,
                                   lines.hasSkip ? 1 : 0,
                                   lines.skipStart,
                                   lines.skipEnd,
                                   lines.skipStartText.c_str(),
                                   lines.skipEndText.c_str(),
                                   {lines.minimum.seconds, lines.minimum.flow},
                                   {lines.maximum.seconds, lines.maximum.flow},
                                   lines.minimumText.c_str(),
                                   lines.maximumText.c_str(),
                                   lines.allFlowsPositive ? 1 : 0};
    char error[256] = {};
    std::size_t size = 0;
    unsigned char* bytes =
        render(&picture, width, height, endsWith(path, ".svg") ? ZUR_PLOT_SVG : ZUR_PLOT_PNG, &size,
               error, sizeof error);
    if (bytes == nullptr) {
        return fileAccessError(path, std::string("cannot be drawn: ") + error);
    }
    std::string out(reinterpret_cast<const char*>(bytes), size);
    std::free(bytes);
    return out;
}

} // namespace zur
