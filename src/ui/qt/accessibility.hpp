#pragma once

#include <QString>

class QWidget;

namespace ui::qt {

class Node;

// Makes the renderer's widgets speak to assistive tools through Qt's accessibility interface:
// texts as static texts named by their content, buttons (named by the texts inside them, with
// a press action), checkboxes (named by their label, with their checked state and a toggle
// action), rows, columns and containers as panes. Text inputs keep Qt's own line-edit interface
// and are named by their placeholder. Needs the Qt application; calling it again does nothing.
void install_accessibility();

// What a node is called: a text's content, a checkbox's label, else the texts inside it joined
// by spaces (a button's label).
QString accessible_name(Node& node);

// Tell assistive tools that a widget's name, enabled state or checked state changed. Cheap when
// none is listening.
void notify_name_changed(QWidget& widget);
void notify_enabled_changed(QWidget& widget);
void notify_checked_changed(QWidget& widget);

}  // namespace ui::qt
