#include "toolkit/qt/control_kinds.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cstddef>

#include "toolkit/picture.h"
#include "toolkit/qt/binding_util.h"
#include "toolkit/qt/control_view.h"
#include "toolkit/qt/qt_util.h"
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

// The control's box: edges rounded and sizes taken as their differences, so controls that share
// an edge in twips share it in pixels.
void PlaceBox(const Control& c, QWidget* w, const TwipsScale& tw, QPointF u) {
  const double l = c.left() * u.x(), t = c.top() * u.y();
  const int x = tw.Px(l), y = tw.Px(t);
  const int r = tw.Px(l + c.width() * u.x()), b = tw.Px(t + c.height() * u.y());
  w->setGeometry(x, y, std::max(0, r - x), std::max(0, b - y));
}

// ---- label

void PlaceLabel(const Control& c, QWidget* w, const TwipsScale& tw, QPointF u) {
  PlaceBox(c, w, tw, u);
  // Labels wrap when they are at least two lines high, and clip otherwise.
  auto* label = static_cast<QLabel*>(w);
  label->setWordWrap(label->height() >= 2 * label->fontMetrics().height());
}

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

// From its ends rather than its box: the widget covers the pixels between them.
void PlaceLine(const Control& c, QWidget* w, const TwipsScale& tw, QPointF u) {
  const auto& line = static_cast<const Line&>(c);
  const QPoint a(tw.Px(line.x1() * u.x()), tw.Px(line.y1() * u.y()));
  const QPoint b(tw.Px(line.x2() * u.x()), tw.Px(line.y2() * u.y()));
  // The box from the smaller to the larger end whichever way round the ends are given
  // (QRect::normalized would shift a reversed box by a pixel and cut off its first end).
  const QRect box = QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                          QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())))
                        .adjusted(0, 0, 1, 1);
  w->setGeometry(box);
  static_cast<LineWidget*>(w)->SetLine(QLineF(a - box.topLeft(), b - box.topLeft()),
                                       ToQColor(line.color()));
}

QWidget* CreatePicture(Backend& backend, Control& c, QWidget* parent) {
  auto* picture = new PictureWidget(backend, static_cast<Picture&>(c), parent);
  // A Tab stop: the keys of a plot (Ctrl+S, the context-menu key) work once it has the focus.
  picture->setFocusPolicy(Qt::StrongFocus);
  return picture;
}

// In the order of `Kind`.
constexpr std::array<ControlKind, 9> kKinds{{
    // kind, create, wire, caption, value, place, keeps_mouse, caption_follows_geometry
    {Kind::kLabel, CreateLabel, nullptr, CaptionLabel, nullptr, PlaceLabel, true, false},
    {Kind::kTextBox, CreateTextBox, WireTextBox, CaptionTextBox, nullptr, PlaceBox, false, false},
    {Kind::kButton, CreateButton, WireButton, CaptionButton, nullptr, PlaceBox, false, false},
    {Kind::kCheckBox, CreateCheckBox, WireClickAndMirror, CaptionToggle, ValueCheckBox, PlaceBox,
     false, false},
    {Kind::kOptionButton, CreateOptionButton, WireClickAndMirror, CaptionToggle, ValueOptionButton,
     PlaceBox, false, false},
    {Kind::kComboBox, CreateComboBox, WireComboBox, CaptionComboBox, ValueComboBox, PlaceBox, false,
     false},
    {Kind::kFrame, CreateFrame, nullptr, CaptionFrame, nullptr, PlaceBox, true, true},
    {Kind::kLine, CreateLine, nullptr, nullptr, nullptr, PlaceLine, false, false},
    {Kind::kPicture, CreatePicture, nullptr, nullptr, nullptr, PlaceBox, true, false},
}};

constexpr bool InKindOrder() {
  for (std::size_t i = 0; i < kKinds.size(); ++i) {
    if (static_cast<std::size_t>(kKinds[i].kind) != i) return false;
  }
  return kKinds.size() == static_cast<std::size_t>(Kind::kPicture) + 1;
}
static_assert(InKindOrder(), "one row per control kind, in the order of Kind");

// The binder calls these for every control without looking.
constexpr bool EveryRowMakesAndPlaces() {
  for (const ControlKind& row : kKinds) {
    if (row.create == nullptr || row.place == nullptr) return false;
  }
  return true;
}
static_assert(EveryRowMakesAndPlaces(), "every row makes its widget and places it");

}  // namespace

const ControlKind& KindOf(Kind kind) {
  const auto i = static_cast<std::size_t>(kind);
  // A kind beyond the table (a value cast from elsewhere) is shown as a plain label.
  return i < kKinds.size() ? kKinds[i] : kKinds[0];
}

}  // namespace tk::qt
