#pragma once

namespace tk {

// What changed on a model object; a backend view refreshes only that.
enum class Prop {
  kCaption,  // caption or text
  kValue,    // check box value, option selection, combo selection
  kVisible,
  kEnabled,
  kGeometry,  // position, size, line ends, scale extents
  kToolTip,
  kChecked,  // menu check mark
  kDrawing,  // picture display list grew or was cleared
  kWindowState,
  kFocus,
  kAccessible,  // accessible name, description or read-only
  kGone,        // the object is being destroyed: forget it, touch nothing of it
};

// A backend's view of one model object (control, form or menu). The model calls Update after
// every change it makes; views never call back into the model from Update.
class View {
 public:
  virtual ~View() = default;
  virtual void Update(Prop what) = 0;
};

}  // namespace tk
