/*
 * Renders a plot window to image bytes through the toolkit, with one shared routine behind both
 * picture formats.
 */
#include "ui/export_picture.h"

#include <string>
#include <utility>

#include "core/program.h"
#include "toolkit/app.h"
#include "toolkit/form.h"
#include "ui/document_info.h"

namespace ui {

namespace {

ExportFile Picture(const ExportSource& source, tk::ImageFormat format) {
  // Set before FormImage, which is not handed these details itself.
  source.p.app.SetDocumentInfo(PlotDocumentInfo(source.p, source.window.caption(), source.date));
  std::string image = source.p.app.FormImage(source.window, format);
  // An empty image is reported as a failure, so no empty file passes for a picture.
  if (image.empty()) return {{}, "the window is not shown."};
  return {std::move(image), {}};
}

}  // namespace

ExportFile SvgPicture(const ExportSource& source) { return Picture(source, tk::ImageFormat::kSvg); }

ExportFile PngPicture(const ExportSource& source) { return Picture(source, tk::ImageFormat::kPng); }

}  // namespace ui
