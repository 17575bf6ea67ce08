#include "toolkit/qt/control_kinds.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStringList>
#include <array>
#include <cstddef>

#include "toolkit/picture.h"
#include "toolkit/qt/binding_util.h"
#include "toolkit/qt/control_view.h"
#include "toolkit/qt/widgets.h"

namespace tk::qt {

namespace {

Qt::Alignment ToQtAlign(Align a) {
  switch (a) {
    case Align::kRight:
      return Qt::AlignRight | Qt::AlignTop;
    case Align::kCenter:
      return Qt::AlignHCenter | Qt::AlignTop;
    default:
      return Qt::AlignLeft | Qt::AlignTop;
  }
}

// Text the user typed goes to the model.
void WireTextEdit(ControlView& view, QLineEdit* edit) {
  QObject::connect(edit, &QLineEdit::textEdited, &view, [v = &view](const QString& s) {
    if (Control* m = v->control()) m->SetTextFromUser(s.toStdString());
  });
}

// A click goes to the model, and the widget shows the model's value after it rather than Qt's
// own toggle.
void WireClickAndMirror(ControlView& view, QWidget* w) {
  QObject::connect(static_cast<QAbstractButton*>(w), &QAbstractButton::clicked, &view, [v = &view] {
    if (Control* m = v->control()) m->Click();
    v->MirrorValue();
  });
}

// ---- label

QWidget* CreateLabel(Backend&, Control&, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  return label;
}

void CaptionLabel(const Control& c, QWidget* w) {
  auto* label = static_cast<QLabel*>(w);
  label->setText(Q(c.caption()));
  label->setAlignment(ToQtAlign(c.alignment()));
}

// ---- text box

QWidget* CreateTextBox(Backend&, Control&, QWidget* parent) { return new QLineEdit(parent); }

void WireTextBox(ControlView& view, QWidget* w) { WireTextEdit(view, static_cast<QLineEdit*>(w)); }

void CaptionTextBox(const Control& c, QWidget* w) {
  auto* edit = static_cast<QLineEdit*>(w);
  const QString text = Q(c.caption());
  if (edit->text() != text) edit->setText(text);
  edit->setAlignment(ToQtAlign(c.alignment()) & Qt::AlignHorizontal_Mask);
}

// ---- command button

QWidget* CreateButton(Backend&, Control&, QWidget* parent) {
  auto* button = new IconButton(parent);
  button->setAutoDefault(false);  // Return goes to the focused control's KeyDown
  button->setDefault(false);
  return button;
}

void WireButton(ControlView& view, QWidget* w) {
  QObject::connect(static_cast<QPushButton*>(w), &QPushButton::clicked, &view, [v = &view] {
    if (Control* m = v->control()) m->Click();
  });
}

void CaptionButton(const Control& c, QWidget* w) {
  auto* button = static_cast<IconButton*>(w);
  const QString text = Q(c.caption());
  const Icon& icon = static_cast<const Button&>(c).icon();
  if (icon.empty()) {
    button->setText(text);
    button->SetIcon({});
  } else {
    button->setText(QString());
    button->SetIcon(icon);
    // What the face shows, for screen readers ("STOP").
    QStringList shown;
    for (const Icon::Text& t : icon.texts) shown << Q(t.text);
    button->setAccessibleName(text.isEmpty() ? shown.join(' ') : text);
  }
}

// ---- check box and option button

void CaptionToggle(const Control& c, QWidget* w) {
  static_cast<QAbstractButton*>(w)->setText(Q(c.caption()));
}

QWidget* CreateCheckBox(Backend&, Control&, QWidget* parent) { return new ModelCheckBox(parent); }

void ValueCheckBox(const Control& c, QWidget* w) {
  auto* box = static_cast<QCheckBox*>(w);
  const int16_t v = static_cast<const CheckBox&>(c).value();
  box->setCheckState(v == 0 ? Qt::Unchecked : v == 2 ? Qt::PartiallyChecked : Qt::Checked);
}

QWidget* CreateOptionButton(Backend&, Control&, QWidget* parent) {
  auto* option = new ModelRadioButton(parent);
  option->setAutoExclusive(false);  // the model groups option buttons
  return option;
}

void ValueOptionButton(const Control& c, QWidget* w) {
  static_cast<QRadioButton*>(w)->setChecked(static_cast<const OptionButton&>(c).value());
}

// ---- combo box

QWidget* CreateComboBox(Backend&, Control&, QWidget* parent) {
  auto* combo = new QComboBox(parent);
  combo->setEditable(true);
  combo->setInsertPolicy(QComboBox::NoInsert);
  return combo;
}

void WireComboBox(ControlView& view, QWidget* w) {
  auto* combo = static_cast<QComboBox*>(w);
  QObject::connect(combo, &QComboBox::activated, &view, [v = &view](int i) {
    if (Control* m = v->control()) static_cast<ComboBox*>(m)->Choose(i);
    v->MirrorValue();
  });
  WireTextEdit(view, combo->lineEdit());
  view.Watch(combo->lineEdit());
}

void CaptionComboBox(const Control& c, QWidget* w) {
  auto* combo = static_cast<QComboBox*>(w);
  const QString text = Q(c.caption());
  if (combo->currentText() != text) combo->setEditText(text);
}

void ValueComboBox(const Control& c, QWidget* w) {
  auto* combo = static_cast<QComboBox*>(w);
  const auto& model = static_cast<const ComboBox&>(c);
  QStringList items;
  for (const std::string& s : model.items()) items << Q(s);
  QSignalBlocker block(combo);
  bool same = combo->count() == items.size();
  for (int i = 0; same && i < combo->count(); ++i) same = combo->itemText(i) == items[i];
  if (!same) {
    combo->clear();
    combo->addItems(items);
  }
  combo->setCurrentIndex(model.list_index());
  const QString text = Q(model.text());
  if (combo->currentText() != text) combo->setEditText(text);
}

// ---- frame

QWidget* CreateFrame(Backend&, Control&, QWidget* parent) { return new FrameWidget(parent); }

void CaptionFrame(const Control& c, QWidget* w) {
  auto* frame = static_cast<FrameWidget*>(w);
  const bool border = static_cast<const Frame&>(c).border();
  frame->SetBorder(border);
  frame->setTitle(border ? Q(c.caption()) : QString());
}

// ---- line and picture

QWidget* CreateLine(Backend&, Control&, QWidget* parent) { return new LineWidget(parent); }

QWidget* CreatePicture(Backend& backend, Control& c, QWidget* parent) {
  return new PictureWidget(backend, static_cast<Picture&>(c), parent);
}

// In the order of `Kind`.
constexpr std::array<ControlKind, 9> kKinds{{
    // kind, create, wire, caption, value, keeps_mouse, caption_follows_geometry
    {Kind::kLabel, CreateLabel, nullptr, CaptionLabel, nullptr, true, false},
    {Kind::kTextBox, CreateTextBox, WireTextBox, CaptionTextBox, nullptr, false, false},
    {Kind::kButton, CreateButton, WireButton, CaptionButton, nullptr, false, false},
    {Kind::kCheckBox, CreateCheckBox, WireClickAndMirror, CaptionToggle, ValueCheckBox, false,
     false},
    {Kind::kOptionButton, CreateOptionButton, WireClickAndMirror, CaptionToggle, ValueOptionButton,
     false, false},
    {Kind::kComboBox, CreateComboBox, WireComboBox, CaptionComboBox, ValueComboBox, false, false},
    {Kind::kFrame, CreateFrame, nullptr, CaptionFrame, nullptr, true, true},
    {Kind::kLine, CreateLine, nullptr, nullptr, nullptr, false, false},
    {Kind::kPicture, CreatePicture, nullptr, nullptr, nullptr, true, false},
}};

constexpr bool InKindOrder() {
  for (std::size_t i = 0; i < kKinds.size(); ++i) {
    if (static_cast<std::size_t>(kKinds[i].kind) != i) return false;
  }
  return kKinds.size() == static_cast<std::size_t>(Kind::kPicture) + 1;
}
static_assert(InKindOrder(), "one row per control kind, in the order of Kind");

}  // namespace

const ControlKind& KindOf(Kind kind) {
  const auto i = static_cast<std::size_t>(kind);
  // A kind beyond the table (a value cast from elsewhere) is shown as a plain label.
  return i < kKinds.size() ? kKinds[i] : kKinds[0];
}

}  // namespace tk::qt
