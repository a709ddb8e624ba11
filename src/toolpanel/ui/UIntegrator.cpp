/*
 * Builds the tool panel out of nested layouts and splitters: the constructor calls one builder for
 * each region, and each builder creates its buttons, stores them in a member array and connects
 * their clicks to signals that carry 1-based numbers. FollowSession subscribes to the session, and
 * on every TCellViewChanged the tool, tone and tone-shift buttons are checked again from the cell
 * view. The destructor drops that subscription. UpdateColorControls and UpdateColorModelDisplay
 * set the sliders, labels and hints from a colour and a colour model, with updating_ keeping their
 * own setValue calls from reporting a slider move. eventFilter turns wheel notches over a slider
 * into single-step moves.
 */
#include "toolpanel/ui/UIntegrator.h"

#include "palette/PaletteAreaModel.h"
#include "session/EditorSession.h"
#include "widgets/Glyphs.h"
#include "widgets/ImageList.h"
#include "widgets/MenuButton.h"
#include "widgets/OpaquePaintBox.h"
#include "widgets/QtBridge.h"
#include "widgets/ScreenPaint.h"
#include "widgets/ToolGlyphs.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace gf {

namespace {

// Entry i belongs to tool i+1; BuildToolButtons uses the same index for the glyph and the hint.
const char* const ToolHints[12] = {
    "A part in the territory choice | picture is chosen with a quadrangle.",
    "A zoom | drawing area is expanded with the left button, and it cuts it down with the right "
    "button.",
    "The territory where the same color adjoins territory 塗りつぶし | is painted over.",
    "The line of the width of thin pen |1 ピクセル is quoted.",
    "The line of the width of thick pen |3 ピクセル is quoted.",
    "A straight line | straight line is quoted.",
    "It draws [the quadrangle | quadrangle]",
    "It draws [the circle corner quadrangle | circle corner quadrangle]",
    "It draws [oval]",
    "It is painted over, and a quadrangle | quadrangle is painted over, and it draws.",
    "It is painted over, and a circle corner quadrangle | circle corner quadrangle is painted "
    "over, and it draws.",
    "It is painted over, and an oval | oval is painted over, and it draws.",
};

// Entry i belongs to transform button i+1, which emits TransformChosen(i+1).
const char* const TransformHints[12] = {
    "An image inside the upper shift | drawing area or the choice range is moved upward.",
    "An image inside the right shift | drawing area or the choice range is moved in the right "
    "direction.",
    "An image inside the bottom shift | drawing area or the choice range is moved downward.",
    "An image inside the left shift | drawing area or the choice range is moved in the left "
    "direction.",
    "An image inside the up-down reversal | drawing area or the choice range is reversed in top "
    "and bottom.",
    "An image inside the left-right reversal | drawing area or the choice range is reversed right "
    "and left.",
    "It is copied [half is reversed on the image inside the up-down symmetry-ization | drawing "
    "area or the choice range in the bottom]",
    "It is copied [the left half of the image inside the | drawing area which becomes "
    "symmetrical, or the choice range is reversed in the right]",
    "An image inside the right rotation | drawing area or the choice range is turned clockwise "
    "ninety times.",
    "An image inside the left rotation | drawing area or the choice range is turned "
    "counterclockwise ninety times.",
    "An image inside the freedom rotation | drawing area or the choice range is turned in the "
    "designated angle.",
    "An image inside the expansion reduction | drawing area or the choice range is expanded, or "
    "it cuts it down.",
};

// The frame is owned by parent through Qt's object tree, so it is never deleted by hand.
QFrame* Panel(QWidget* parent, const char* name) {
    auto* p = new QFrame(parent);
    p->setObjectName(QString::fromUtf8(name));
    return p;
}

} // namespace

TIntegrator::TIntegrator(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Integrator"));
    setMinimumSize(MinimumWidth, MinimumHeight);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->setSpacing(2);

    // Top: the views and buttons in splitters, the transform buttons on the right.
    auto* top = new QHBoxLayout;
    top->setSpacing(0);
    // The top row gets stretch 1 and the bottom row has a fixed height, so all spare height goes
    // to the views.
    outer->addLayout(top, 1);
    auto* splitter2 = new QSplitter(Qt::Horizontal, this);
    splitter2->setObjectName(QStringLiteral("Splitter2"));
    splitter2->setHandleWidth(3);
    splitter2->setChildrenCollapsible(false);
    top->addWidget(splitter2, 1);
    // The order sets the splitter indices: the left column is child 0 and the draw area is child
    // 1, which BuildDrawAreaPanel's stretch factors depend on.
    BuildLeftColumn(splitter2);
    BuildDrawAreaPanel(splitter2);
    top->addWidget(BuildTransformColumn());
    // Bottom: colour controls and the palette area.
    outer->addWidget(BuildBottomRow());

    // These calls run only after the builders have filled the button arrays, because they use
    // every stored button: tool 4 is checked, tone 1 is checked and shift is off.
    ShowTool(4);
    ShowTone(1);
    ShowToneShift(false);
    // No document yet: the sliders are off and the labels say so.
    UpdateColorControls(false, RGBColor{}, 0);
}

void TIntegrator::BuildLeftColumn(QSplitter* splitter2) {
    // The actual-size view above the tool and tone buttons.
    auto* splitter1 = new QSplitter(Qt::Vertical, splitter2);
    splitter1->setObjectName(QStringLiteral("Splitter1"));
    splitter1->setHandleWidth(3);
    splitter1->setChildrenCollapsible(false);
    // The minimum width, together with setChildrenCollapsible(false), keeps the splitter from
    // squeezing the column to nothing.
    splitter1->setMinimumWidth(76);
    auto* panel7 = Panel(splitter1, "Panel7");
    panel7->setMinimumHeight(72);
    // The layout keeps the actual-size view at its panel less a small margin, growing and
    // shrinking with it (a fixed size would keep a width the panel no longer shows).
    auto* orgLayout = new QVBoxLayout(panel7);
    orgLayout->setContentsMargins(4, 2, 4, 2);
    panelOrgArea_ = Panel(panel7, "PanelOrgArea");
    panelOrgArea_->setFrameShape(QFrame::StyledPanel);
    orgLayout->addWidget(panelOrgArea_);
    auto* panel9 = Panel(splitter1, "Panel9");
    auto* buttons = new QVBoxLayout(panel9);
    buttons->setContentsMargins(2, 2, 2, 2);
    buttons->setSpacing(4);
    buttons->addLayout(BuildToolButtons(panel9));
    buttons->addLayout(BuildToneButtons(panel9));
    buttons->addLayout(BuildColorBoxes(panel9));
    buttons->addStretch(1);
    // Panel7 keeps its size and Panel9, the buttons, takes any extra height when the splitter
    // grows.
    splitter1->setStretchFactor(0, 0);
    splitter1->setStretchFactor(1, 1);
}

QLayout* TIntegrator::BuildToolButtons(QWidget* panel) {
    TImageList toolGlyphs, toolDisabled;
    toolGlyphs.Load(ToolButtonGlyphStrip());
    // The disabled glyphs are derived from the same strip, so index i shows the same tool in both
    // lists.
    toolDisabled.Load(DisabledGlyphStrip(ToolButtonGlyphStrip(), 16));
    auto* toolGrid = new QGridLayout;
    toolGrid->setSpacing(0);
    for (int i = 0; i < 12; ++i) {
        auto* b = new TMenuButton(panel);
        b->setObjectName(QStringLiteral("MenuButtonTool%1").arg(i + 1));
        b->setFixedSize(23, 24);
        b->setCheckable(true);
        b->SetGlyph(toolGlyphs, &toolDisabled, i);
        SetHint(b, QString::fromUtf8(ToolHints[i]));
        // The lambda copies i, so each button emits its own 1-based number; ToolButton(tool) reads
        // at(tool - 1) to match.
        connect(b, &QToolButton::clicked, this, [this, i] { emit ToolChosen(i + 1); });
        // The buttons fill four rows of three; for example i = 4 lands in row 1, column 1.
        toolGrid->addWidget(b, i / 3, i % 3);
        toolButtons_[static_cast<std::size_t>(i)] = b;
    }
    return toolGrid;
}

QLayout* TIntegrator::BuildToneButtons(QWidget* panel) {
    TImageList toneGlyphs;
    toneGlyphs.Load(ToneButtonGlyphStrip());
    auto* toneGrid = new QGridLayout;
    toneGrid->setSpacing(0);
    for (int i = 0; i < 9; ++i) {
        auto* b = new TMenuButton(panel);
        b->setObjectName(QStringLiteral("MenuButtonTone%1").arg(i + 1));
        b->setFixedSize(23, 20);
        b->setCheckable(true);
        // No disabled list is passed, unlike the tool buttons.
        b->SetGlyph(toneGlyphs, nullptr, i);
        // Buttons 0..7 choose tones 1..8, labelled 'A'..'H' (i = 0 gives 'A'); the ninth toggles
        // the tone shift and carries no tone number.
        if (i < 8) {
            SetHint(b, QStringLiteral("This tone is used at the time of tone %1| drawing.")
                           .arg(QChar('A' + i)));
            connect(b, &QToolButton::clicked, this, [this, i] { emit ToneChosen(i + 1); });
        } else {
            SetHint(b, QStringLiteral("An origin in tone shift | tone drawing is changed."));
            connect(b, &QToolButton::clicked, this, [this] { emit ToneShiftToggled(); });
        }
        toneGrid->addWidget(b, i / 3, i % 3);
        toneButtons_[static_cast<std::size_t>(i)] = b;
    }
    return toneGrid;
}

QLayout* TIntegrator::BuildColorBoxes(QWidget* panel) {
    // The two colour boxes, each in a small hatched frame.
    auto colorBox = [panel](const char* name, const char* hint) {
        auto* frame = new TOpaquePaintBox(panel);
        // The frame is 34x27 and the inner box is 28x21 at (3,3), so the hatched border is 3
        // pixels wide on every side (34 - 28 = 6).
        frame->setFixedSize(34, 27);
        frame->OnPaint = [](QPainter& p, const QRect& clip) { FillHatch(p, clip); };
        auto* box = new TOpaquePaintBox(frame);
        box->setObjectName(QString::fromUtf8(name));
        box->setGeometry(3, 3, 28, 21);
        SetHint(box, QString::fromUtf8(hint));
        return std::pair{frame, box};
    };
    auto [drawFrame, drawBox] = colorBox(
        "ColorAreaPaintBox1",
        "| It is the drawing color chosen at present. It can be chosen with the left button.");
    auto [backFrame, backBox] = colorBox(
        "ColorAreaPaintBox2",
        "| It is the background color chosen at present. It can be chosen with the right button.");
    // These are kept so UpdateColorControls can repaint both boxes.
    drawBox_ = drawBox;
    backBox_ = backBox;
    auto* boxes = new QHBoxLayout;
    boxes->setSpacing(2);
    boxes->addWidget(drawFrame);
    boxes->addWidget(backFrame);
    return boxes;
}

void TIntegrator::BuildDrawAreaPanel(QSplitter* splitter2) {
    // The middle of the top row: the drawing area takes what the splitter gives.
    auto* panel4 = Panel(splitter2, "Panel4");
    auto* drawLayout = new QVBoxLayout(panel4);
    drawLayout->setContentsMargins(0, 0, 0, 0);
    panelDrawArea_ = Panel(panel4, "PanelDrawArea");
    panelDrawArea_->setMinimumWidth(276);
    drawLayout->addWidget(panelDrawArea_);
    // Index 0 is the left column from BuildLeftColumn and index 1 is Panel4, so only the drawing
    // area grows with the splitter.
    splitter2->setStretchFactor(0, 0);
    splitter2->setStretchFactor(1, 1);
}

QWidget* TIntegrator::BuildTransformColumn() {
    auto* panel6 = Panel(this, "Panel6");
    panel6->setFixedWidth(33);
    TImageList transformGlyphs, transformDisabled;
    transformGlyphs.Load(TransformButtonGlyphStrip());
    transformDisabled.Load(DisabledGlyphStrip(TransformButtonGlyphStrip(), 16));
    auto* transformColumn = new QVBoxLayout(panel6);
    transformColumn->setContentsMargins(0, 2, 0, 2);
    transformColumn->setSpacing(0);
    for (int i = 0; i < 12; ++i) {
        auto* b = new TMenuButton(panel6);
        b->setObjectName(QStringLiteral("MenuButtonS%1").arg(i + 1));
        // The buttons are 23 wide and centred in the 33-wide column; they are not checkable,
        // unlike the tool buttons.
        b->setFixedSize(23, 22);
        b->SetGlyph(transformGlyphs, &transformDisabled, i);
        SetHint(b, QString::fromUtf8(TransformHints[i]));
        connect(b, &QToolButton::clicked, this, [this, i] { emit TransformChosen(i + 1); });
        transformColumn->addWidget(b, 0, Qt::AlignHCenter);
        transformButtons_[static_cast<std::size_t>(i)] = b;
    }
    transformColumn->addStretch(1);
    return panel6;
}

QWidget* TIntegrator::BuildBottomRow() {
    auto* panel8 = Panel(this, "Panel8");
    panel8->setFixedHeight(192);
    auto* bottom = new QHBoxLayout(panel8);
    bottom->setContentsMargins(2, 2, 2, 2);
    bottom->addLayout(BuildColorControls(panel8));
    // The stretch pushes the palette area and its buttons to the right edge, away from the colour
    // controls.
    bottom->addStretch(1);
    panelPaletteArea_ = Panel(panel8, "PanelPaletteArea");
    panelPaletteArea_->setFixedSize(276, 180);
    bottom->addWidget(panelPaletteArea_);
    bottom->addWidget(BuildPaletteButtons(panel8));
    return panel8;
}

QLayout* TIntegrator::BuildColorControls(QWidget* panel) {
    // Gradation, mask mode, colour model, and the three sliders.
    auto* controls = new QVBoxLayout;
    controls->setSpacing(2);
    auto toolButton = [panel](const char* name, const QString& text, const QString& hint) {
        auto* b = new QToolButton(panel);
        b->setObjectName(QString::fromUtf8(name));
        b->setText(text);
        SetHint(b, hint);
        b->setFixedHeight(20);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        return b;
    };
    gradation_ = toolButton("SpeedButtonGradation", QStringLiteral("Gradation"),
                            QStringLiteral("A palette between the gradation preparation (Ctrl+D) | "
                                           "drawing color and the background is complemented."));
    mask_ = toolButton("SpeedButtonMask", QStringLiteral("Mask"),
                       QStringLiteral("A mask color setup (F5) | palette area is made the mask "
                                      "color setup mode."));
    // Only the mask button keeps a checked state; the other two act on a click.
    mask_->setCheckable(true);
    // The text and the hint stay empty until UpdateColorModelDisplay sets them for the current
    // model.
    colorModel_ = toolButton("SpeedButtonColorModel", QString(), QString());
    controls->addWidget(gradation_);
    controls->addWidget(mask_);
    controls->addWidget(colorModel_);
    controls->addLayout(BuildSliders(panel));
    connect(gradation_, &QToolButton::clicked, this, [this] { emit GradationClicked(); });
    // toggled fires on every change of the checked state, including setChecked from code, so
    // MaskModeToggled also follows changes made by code.
    connect(mask_, &QToolButton::toggled, this, [this](bool on) { emit MaskModeToggled(on); });
    connect(colorModel_, &QToolButton::clicked, this, [this] { emit ColorModelClicked(); });
    return controls;
}

QLayout* TIntegrator::BuildSliders(QWidget* panel) {
    auto* sliderRow = new QHBoxLayout;
    sliderRow->setSpacing(4);
    QFont tiny = font();
    tiny.setPixelSize(9);
    for (int i = 0; i < 3; ++i) {
        auto* column = new QVBoxLayout;
        auto* bar = new QScrollBar(Qt::Vertical, panel);
        bar->setObjectName(QStringLiteral("ScrollBar%1").arg(i + 1));
        // The same range is used by all three sliders; the wheel path keeps its result inside it
        // through RaiseSliderPosition.
        bar->setRange(0, SliderMax);
        bar->setPageStep(8);
        bar->setSingleStep(1);
        bar->setFixedSize(16, 112);
        bar->setFocusPolicy(Qt::NoFocus);
        auto* label = new QLabel(QStringLiteral("---"), panel);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        label->setFont(tiny);
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(bar, 0, Qt::AlignHCenter);
        column->addWidget(label);
        sliderRow->addLayout(column);
        sliders_[static_cast<std::size_t>(i)] = bar;
        labels_[static_cast<std::size_t>(i)] = label;
        // Wheel events over the bar reach eventFilter first, which takes over the scroll bar's own
        // wheel steps.
        bar->installEventFilter(this);
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            // Positions set by UpdateColorControls or UpdateColorModelDisplay arrive here with
            // updating_ set and are not reported, so only a user's move emits SlidersMoved.
            if (updating_)
                return;
            // Every label repaints at once, not just this slider's label.
            for (QLabel* l : labels_)
                l->repaint();
            emit SlidersMoved();
        });
    }
    return sliderRow;
}

QWidget* TIntegrator::BuildPaletteButtons(QWidget* panel) {
    // MenuButton1..7, bound to the palette commands by BindPaletteButtons.
    auto* panel11 = Panel(panel, "Panel11");
    panel11->setFixedWidth(33);
    auto* paletteColumn = new QVBoxLayout(panel11);
    paletteColumn->setContentsMargins(0, 0, 0, 0);
    paletteColumn->setSpacing(0);
    // Each button gets no action here; BindPaletteButtons later binds action i to MenuButton i+1.
    for (int i = 0; i < 7; ++i) {
        auto* b = new TMenuButton(panel11);
        b->setObjectName(QStringLiteral("MenuButton%1").arg(i + 1));
        b->setFixedSize(23, 22);
        paletteColumn->addWidget(b);
        paletteButtons_[static_cast<std::size_t>(i)] = b;
    }
    paletteColumn->addStretch(1);
    return panel11;
}

TIntegrator::~TIntegrator() {
    // session_ is set only by FollowSession; without that call there is no subscription to end.
    if (session_)
        session_->Unsubscribe(subscription_);
}

void TIntegrator::FollowSession(TEditorSession& session) {
    // A second FollowSession first drops the old handler, so exactly one handler per panel stays
    // subscribed.
    if (session_)
        session_->Unsubscribe(subscription_);
    session_ = &session;
    // The handler captures this, which is why the destructor must unsubscribe.
    subscription_ = session.Subscribe([this](const TSessionEvent& event) {
        if (std::holds_alternative<TCellViewChanged>(event))
            ShowCellView();
    });
    // After the choice a click made (connected earlier) the buttons show the view again: a
    // refused choice (during a drag) or the chosen tone clicked again changes nothing in it.
    for (TMenuButton* b : toolButtons_)
        connect(b, &QToolButton::clicked, this, &TIntegrator::ShowCellView, Qt::UniqueConnection);
    for (TMenuButton* b : toneButtons_)
        connect(b, &QToolButton::clicked, this, &TIntegrator::ShowCellView, Qt::UniqueConnection);
    // This syncs the buttons with the session at once, without waiting for the first event.
    ShowCellView();
}

void TIntegrator::ShowCellView() {
    // Before FollowSession there is no view to show, so the buttons keep their last state.
    if (!session_)
        return;
    const TCellView& view = session_->CellView();
    ShowTool(view.Tool);
    ShowTone(view.Tone);
    ShowToneShift(view.ToneShift);
}

void TIntegrator::BindPaletteButtons(const std::array<QAction*, 7>& actions) {
    // Array entry i goes to MenuButton i+1.
    for (std::size_t i = 0; i < actions.size(); ++i)
        paletteButtons_[i]->SetAction(actions[i]);
}

std::array<int, 3> TIntegrator::SliderPositions() const {
    // These are the raw scroll-bar values, in slider order 1..3.
    return {sliders_[0]->value(), sliders_[1]->value(), sliders_[2]->value()};
}

void TIntegrator::UpdateColorControls(bool documentActive, RGBColor color, int colorModel) {
    for (std::size_t i = 0; i < 3; ++i) {
        // Sliders and labels are enabled exactly while a document is active.
        sliders_[i]->setEnabled(documentActive);
        labels_[i]->setEnabled(documentActive);
    }
    if (documentActive) {
        // updating_ is set so these setValue calls do not emit SlidersMoved, which would write the
        // shown colour back as a user edit.
        updating_ = true;
        const std::array<int, 3> p = gf::SliderPositions(color, colorModel);
        for (std::size_t i = 0; i < 3; ++i)
            sliders_[i]->setValue(p[i]);
        updating_ = false;
    }
    // Without a document the positions stay as they were and this call sets the labels to "---".
    UpdateColorModelDisplay(documentActive, colorModel);
    drawBox_->update();
    backBox_->update();
}

void TIntegrator::UpdateColorModelDisplay(bool documentActive, int colorModel) {
    static const char* const hsvHints[3] = {"|現在選択されている色のH(色相)の値を変更します。",
                                            "|現在選択されている色のS(彩度)の値を変更します。",
                                            "|現在選択されている色のV(強度)の値を変更します。"};
    static const char* const rgbHints[3] = {"|Red Value was changed", "|green Value was changed",
                                            "|blue vlue was changed"};
    // A nonzero colorModel selects the HSV hints and text, and 0 selects the RGB ones.
    for (std::size_t i = 0; i < 3; ++i)
        SetHint(sliders_[i], QString::fromUtf8(colorModel ? hsvHints[i] : rgbHints[i]));
    if (colorModel) {
        colorModel_->setText(QStringLiteral("H    S    V"));
        SetHint(colorModel_,
                QStringLiteral("カラーモデル|ここをクリックするとRGBモードに切り替わります。"));
    } else {
        colorModel_->setText(QStringLiteral("R    G    B"));
        SetHint(colorModel_,
                QStringLiteral("It changes HSV mode when it clicks on the color model"));
    }
    if (!documentActive) {
        for (QLabel* l : labels_)
            l->setText(QStringLiteral("---"));
        return;
    }
    // The previous flag is restored rather than cleared, so a caller that is already guarding its
    // own setValue calls stays guarded after this returns.
    const bool was = updating_;
    updating_ = true;
    for (std::size_t i = 0; i < 3; ++i) {
        // Each position is passed through RaiseSliderPosition, and the label then shows
        // SliderLabelValue of the stored result.
        sliders_[i]->setValue(RaiseSliderPosition(sliders_[i]->value()));
        labels_[i]->setText(QString::number(SliderLabelValue(sliders_[i]->value())));
    }
    updating_ = was;
}

void TIntegrator::ShowTool(int tool) {
    // Exactly one button is checked when tool is in 1..12; any other number unchecks all twelve.
    for (std::size_t i = 0; i < toolButtons_.size(); ++i)
        toolButtons_[i]->setChecked(static_cast<int>(i) + 1 == tool);
}

void TIntegrator::ShowTone(int tone) {
    // Only the eight tone buttons are touched; the ninth, the shift, belongs to ShowToneShift.
    for (std::size_t i = 0; i < 8; ++i)
        toneButtons_[i]->setChecked(static_cast<int>(i) + 1 == tone);
}

void TIntegrator::ShowToneShift(bool shifted) {
    toneButtons_[8]->setChecked(shifted);
}

void TIntegrator::SetButtonsEnabled(bool enabled) {
    for (TMenuButton* b : toolButtons_)
        b->setEnabled(enabled);
    for (TMenuButton* b : toneButtons_)
        b->setEnabled(enabled);
    for (TMenuButton* b : transformButtons_)
        b->setEnabled(enabled);
    // The palette buttons and the sliders are not touched here; the sliders follow
    // UpdateColorControls.
    for (QToolButton* b : {gradation_, mask_, colorModel_})
        b->setEnabled(enabled);
}

// The wheel over a slider steps its value by one per notch (up: a higher value). Like an arrow
// click it is an ordinary slider move: the notches on one palette entry make one undo step.
bool TIntegrator::eventFilter(QObject* watched, QEvent* event) {
    // Only wheel events are handled; every other event takes the normal path.
    if (event->type() != QEvent::Wheel)
        return QWidget::eventFilter(watched, event);
    auto* bar = qobject_cast<QScrollBar*>(watched);
    // Any scroll bar that is not one of the three sliders is left to the default handling.
    if (!bar || std::find(sliders_.begin(), sliders_.end(), bar) == sliders_.end())
        return QWidget::eventFilter(watched, event);
    auto* wheel = static_cast<QWheelEvent*>(event);
    // The event is accepted and consumed even over a disabled slider, so the wheel neither moves
    // it nor passes on to a parent.
    wheel->accept();
    if (!bar->isEnabled())
        return true;
    const QPoint angle = wheel->angleDelta();
    // The vertical delta is used, or the horizontal one when there is no vertical movement.
    wheelRest_ += angle.y() != 0 ? angle.y() : angle.x();
    // Integer division keeps the remainder in wheelRest_; for example, a delta of 1.5 × WheelNotch
    // steps once and carries half a notch to the next event, and negative deltas keep their sign.
    const int notches = wheelRest_ / WheelNotch;
    wheelRest_ -= notches * WheelNotch;
    if (notches == 0)
        return true;
    // The position runs the other way: the top end is the highest value.
    bar->setValue(RaiseSliderPosition(bar->value() - notches));
    // Returning true stops QScrollBar from applying its own wheel step as well.
    return true;
}

} // namespace gf
