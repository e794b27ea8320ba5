/*
 * Paints a widget into an image, saves images as PNG and tests whether an image shows anything.
 * Saving a window grabs first and then writes, and a failure comes back as text.
 */
#include "ui/qt/window_image.hpp"

#include <QPixmap>
#include <QWidget>

#include <system_error>

namespace ui::qt {

QImage grab_window(QWidget& window) { return window.grab().toImage(); }

std::expected<void, std::string> write_png(const QImage& image, const std::filesystem::path& path) {
    if (image.isNull()) {
        return std::unexpected("no image to write to " + path.string());
    }
    // A bare file name such as shot.png has no parent, so there is no folder to create; a folder
    // that already exists is no error either.
    if (path.has_parent_path()) {
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        if (error) {
            return std::unexpected("could not create " + path.parent_path().string() + ": " + error.message());
        }
    }
    if (!image.save(QString::fromStdString(path.string()), "PNG")) {
        return std::unexpected("could not write the PNG file " + path.string());
    }
    return {};
}

std::expected<QImage, std::string> save_window_png(QWidget& window, const std::filesystem::path& path) {
    QImage image = grab_window(window);
    if (auto written = write_png(image, path); !written) {
        return std::unexpected(written.error());
    }
    return image;
}

bool is_blank(const QImage& image) {
    if (image.isNull()) {
        return true;
    }
    // One 32-bit format lets each scan line be read as QRgb values, whatever the source format
    // was.
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    // A non-null image has at least one pixel, so (0, 0) exists.
    const QRgb first = pixels.pixel(0, 0);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            if (line[x] != first) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace ui::qt
