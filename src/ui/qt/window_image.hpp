#pragma once

#include <QImage>

#include <expected>
#include <filesystem>
#include <string>

class QWidget;

namespace ui::qt {

// The widget as it looks now, painted into an image (also offscreen, and before it was ever
// shown). Handle pending messages first (QCoreApplication::processEvents) to grab the latest view.
QImage grab_window(QWidget& window);

// Writes `image` as a PNG file at `path`, creating missing folders. The error says what failed.
std::expected<void, std::string> write_png(const QImage& image, const std::filesystem::path& path);

// Grabs `window` and writes it as a PNG at `path`; returns the image so a test can look at it.
std::expected<QImage, std::string> save_window_png(QWidget& window, const std::filesystem::path& path);

// True when the image is empty or every pixel has the same colour (nothing was drawn).
bool is_blank(const QImage& image);

}  // namespace ui::qt
