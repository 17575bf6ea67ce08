#pragma once

#include "ui/export_formats.h"

namespace ui {

// The plot window's client area as the toolkit draws it from the pictures' display lists: SVG
// (vector paths and text) or PNG (the window's size in pixels). A window not shown has nothing
// to draw and gives no file.
ExportFile SvgPicture(const ExportSource& source);
ExportFile PngPicture(const ExportSource& source);

}  // namespace ui
