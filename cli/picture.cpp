#include "picture.h"

#include "plot/plot_module.h"

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <strings.h>
#include <unistd.h>
#include <vector>

namespace zur {

namespace {

bool endsWith(const std::string& path, const char* extension) {
    const std::size_t n = std::strlen(extension);
    return path.size() >= n && ::strcasecmp(path.c_str() + path.size() - n, extension) == 0;
}

std::string ownFolder() {
    char buffer[4096];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) {
        return ".";
    }
    std::string path(buffer, static_cast<std::size_t>(length));
    return path.substr(0, path.rfind('/'));
}

// Beside the program in a build, or where the package puts it.
zur_plot_render_fn loadModule(std::string& problem) {
    static zur_plot_render_fn render = nullptr;
    if (render != nullptr) {
        return render;
    }
    const std::string folder = ownFolder();
    for (const std::string& candidate :
         {folder + "/zurconvert-plot.so", folder + "/" ZUR_PLOT_MODULE_FROM_BINDIR}) {
        void* module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            problem = ::dlerror();
            continue;
        }
        render = reinterpret_cast<zur_plot_render_fn>(::dlsym(module, ZUR_PLOT_RENDER_SYMBOL));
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
    const zur_plot_render_fn render = loadModule(problem);
    if (render == nullptr) {
        return fileAccessError(path, "cannot be drawn: " + problem);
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
