#pragma once

class QWidget;

namespace ui::qt {

// Shows `window` fully transparent and makes it opaque once its first frame is painted, so the
// window system never shows it empty (black) while that frame is still being made. Gives up
// waiting after half a second (a window that is never exposed).
void show_painted(QWidget& window);

}  // namespace ui::qt
