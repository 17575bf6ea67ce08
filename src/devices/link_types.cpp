/*
 * Keeps the one list of links and answers questions about a link from its row. Lookups by number
 * or batch name scan the list, reads go through the row's function pointers, and the window
 * functions walk the list to set the Interface menu's check marks. No state is held here: the link
 * and model in use are taken from ProgramState on each call.
 */
#include "devices/link_types.h"

#include "core/program.h"
#include "forms/mdi_analyzer_design.h"
#include "forms/windows.h"
#include "toolkit/app.h"

// The links, each defined in its folder under devices/links/: a new link is its folder, its
// declaration here and its line in the list.
extern const LinkType kParallelLink;
// A const at namespace scope is private to its file unless declared extern, so the defining file
// repeats this declaration.
extern const LinkType kUsbLink;

namespace {

const LinkType* const kLinkTypes[] = {
    &kParallelLink,
    &kUsbLink,
};

}  // namespace

std::span<const LinkType* const> LinkTypes() { return kLinkTypes; }

const LinkType* FindLinkType(Link kind) {
  for (const LinkType* link : kLinkTypes) {
    if (link->kind == kind) return link;
  }
  return nullptr;
}

const LinkType* LinkTypeOf(const ProgramState& s) { return FindLinkType(s.LinkKind); }

const LinkType* FindLinkTypeNamed(std::string_view name) {
  for (const LinkType* link : kLinkTypes) {
    if (link->name == name) return link;
  }
  return nullptr;
}

int32_t ReadOnLink(const LinkType& link, ModelKind kind, Program& p) {
  const auto k = static_cast<size_t>(kind);
  // The bound is tested before the index. The 0 returned here looks the same as a real code of 0.
  if (k >= link.sample_reads.size() || link.sample_reads[k] == nullptr) return 0;
  return link.sample_reads[k](p);
}

bool ReadsTrailByOne(const ProgramState& s) {
  const LinkType* link = LinkTypeOf(s);
  const Model* m = FindModel(s.DeviceModel);
  if (link == nullptr || m == nullptr) return false;
  const auto k = static_cast<size_t>(m->kind);
  return k < link->reads_trail_by_one.size() && link->reads_trail_by_one[k];
}

bool ReachesMuxBoard(const LinkType& link) {
  return link.mux_board_refused_by_device_menu == nullptr &&
         link.mux_board_refused_by_interface_menu == nullptr;
}

std::string MuxBoardRefusal(const char* text, const std::string& model) {
  std::string out = text;
  constexpr std::string_view kModel = "{model}";
  for (size_t at = out.find(kModel); at != std::string::npos; at = out.find(kModel, at)) {
    out.replace(at, kModel.size(), model);
    // Resumes after the inserted name, so its text is never searched again: a match at 3 replaced
    // by "QV7720" continues at 9.
    at += model.size();
  }
  return out;
}

bool RefuseMuxBoardLink(Program& p, const LinkType& link) {
  if (!IsQv7720(p.state.DeviceModel) || link.mux_board_refused_by_interface_menu == nullptr) {
    return false;
  }
  p.app.MsgBox(MuxBoardRefusal(link.mux_board_refused_by_interface_menu, p.state.DeviceModel));
  return true;
}

void ShowLink(Program& p, const LinkType& link) {
  forms::mdiAnalyzerDesign& w = forms::WindowsOf(p).mdiAnalyzer();
  for (const LinkType* other : kLinkTypes) {
    if (other != &link) other->menu_item(w).SetChecked(false);
  }
  link.menu_item(w).SetChecked(true);
  w.txtInterface.SetText(link.interface_text);
  // The text comes from the state, so the port or card must be stored there before this call.
  w.txtPort.SetText(link.port_text(p.state));
}

void UncheckLinks(Program& p) {
  forms::mdiAnalyzerDesign& w = forms::WindowsOf(p).mdiAnalyzer();
  for (const LinkType* link : kLinkTypes) link->menu_item(w).SetChecked(false);
}
