#pragma once

#include "ui/color.hpp"
#include "ui/style/container_style.hpp"
#include "ui/style/palette.hpp"

// The text colours of the window frame's views. They name the roles of the one palette
// (ui/style/palette.hpp) the way the frame code speaks of them; each follows THEME_IS_LIGHT
// at the moment it is called.
//
//   frame name        palette role
//   primary text   -> text_primary      titles and values
//   muted text     -> text_secondary    captions, meta texts, field labels
//   dim text       -> text_muted        pane toggle, descriptions
//   pill text      -> text_pill
//   label text     -> text_meta         speaker and meta lines
//   accent text    -> accent_text
//   success text   -> success_text
//   warning text   -> warning_text
//   canvas         -> canvas            window background

namespace desktop::views {

using ui::THEME_IS_LIGHT;
using ui::CanvasStyle;

inline ui::Color primary_text_color() { return ui::palette().text_primary; }
inline ui::Color muted_text_color() { return ui::palette().text_secondary; }
inline ui::Color dim_text_color() { return ui::palette().text_muted; }
inline ui::Color pill_text_color() { return ui::palette().text_pill; }
inline ui::Color label_text_color() { return ui::palette().text_meta; }
inline ui::Color accent_text_color() { return ui::palette().accent_text; }
inline ui::Color success_text_color() { return ui::palette().success_text; }
inline ui::Color warning_text_color() { return ui::palette().warning_text; }
inline ui::Color canvas_background_color() { return ui::palette().canvas; }

}  // namespace desktop::views
