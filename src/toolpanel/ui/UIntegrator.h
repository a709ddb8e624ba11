#pragma once
// TIntegrator: the tool panel in the main window's left column. It hosts the actual-size view,
// the drawing area and the palette area, and carries the tool and tone buttons, the transform
// buttons, the colour controls and the palette command buttons around them.
#include "bitmap/Types.h"

#include <QFrame>
#include <QWidget>

#include <array>
#include <cstdint>

class QAction;
class QLabel;
class QLayout;
class QScrollBar;
class QSplitter;
class QFrame;
class QToolButton;

namespace gf {

class TEditorSession;
class TOpaquePaintBox;
class TMenuButton;
class TImageList;

class TIntegrator : public QWidget {
    Q_OBJECT
public:
    explicit TIntegrator(QWidget* parent = nullptr);
    ~TIntegrator() override;

    static constexpr int MinimumWidth = 394;
    static constexpr int MinimumHeight = 478;

    // Where the hosted views go.
    QWidget* PanelOrgArea() const { return panelOrgArea_; }
    QWidget* PanelDrawArea() const { return panelDrawArea_; }
    QWidget* PanelPaletteArea() const { return panelPaletteArea_; }

    TMenuButton* ToolButton(int tool) const { return toolButtons_.at(tool - 1); }
    TMenuButton* ToneButton(int tone) const { return toneButtons_.at(tone - 1); }
    // MenuButtonS1..S12: shift, flip, mirror, rotate, stretch the selection or the cell.
    TMenuButton* TransformButton(int n) const { return transformButtons_.at(n - 1); }

    // The colour boxes (drawing colour, background colour): painted by the palette area.
    TOpaquePaintBox* ColorBox(bool drawColor) const { return drawColor ? drawBox_ : backBox_; }
    QScrollBar* Slider(int i) const { return sliders_.at(static_cast<std::size_t>(i)); }
    QLabel* SliderLabel(int i) const { return labels_.at(static_cast<std::size_t>(i)); }
    QToolButton* GradationButton() const { return gradation_; }
    QToolButton* MaskButton() const { return mask_; }
    QToolButton* ColorModelButton() const { return colorModel_; }
    // MenuButton1..7: Transparent Colour Effect, Load, Save, Edit Palette, Clear Mask, Invert
    // Mask, Automask.
    void BindPaletteButtons(const std::array<QAction*, 7>& actions);

    // The sliders show entry (red bits 0-7, green 8-15, blue 16-23) of the active colour, as
    // RGB or, with colorModel not 0, as HSV; without a document they are disabled and "---".
    void UpdateColorControls(bool documentActive, RGBColor color, int colorModel);
    // Hints and caption of the colour model, and the labels under the sliders.
    void UpdateColorModelDisplay(bool documentActive, int colorModel);
    std::array<int, 3> SliderPositions() const;

    // Shows which tool, tone and tone shift are chosen (exactly one tool, one tone).
    void ShowTool(int tool);
    void ShowTone(int tone);
    void ShowToneShift(bool shifted);
    // The buttons are usable exactly while a document is open.
    void SetButtonsEnabled(bool enabled);
    // From now on the tool and tone buttons show the session's cell view, whoever changes it.
    void FollowSession(TEditorSession& session);

signals:
    // A slider was moved by the user (not while the controls follow a colour).
    void SlidersMoved();
    void ColorModelClicked();
    void GradationClicked();
    void MaskModeToggled(bool on);
    void ToolChosen(int tool);
    void ToneChosen(int tone);
    void ToneShiftToggled();
    // MenuButtonS<n> was clicked (n = 1..12).
    void TransformChosen(int n);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The builders the constructor calls: each makes one panel or group of buttons.
    void BuildLeftColumn(QSplitter* splitter2);
    QLayout* BuildToolButtons(QWidget* panel);
    QLayout* BuildToneButtons(QWidget* panel);
    QLayout* BuildColorBoxes(QWidget* panel);
    void BuildDrawAreaPanel(QSplitter* splitter2);
    QWidget* BuildTransformColumn();
    QWidget* BuildBottomRow();
    QLayout* BuildColorControls(QWidget* panel);
    QLayout* BuildSliders(QWidget* panel);
    QWidget* BuildPaletteButtons(QWidget* panel);
    // The tool and tone buttons as the followed session's cell view has them.
    void ShowCellView();

    QFrame* panelOrgArea_;
    QFrame* panelDrawArea_;
    QFrame* panelPaletteArea_;
    std::array<TMenuButton*, 12> toolButtons_{};
    std::array<TMenuButton*, 9> toneButtons_{};
    std::array<TMenuButton*, 12> transformButtons_{};
    std::array<TMenuButton*, 7> paletteButtons_{};
    std::array<QScrollBar*, 3> sliders_{};
    std::array<QLabel*, 3> labels_{};
    TOpaquePaintBox* drawBox_ = nullptr;
    TOpaquePaintBox* backBox_ = nullptr;
    QToolButton* gradation_ = nullptr;
    QToolButton* mask_ = nullptr;
    QToolButton* colorModel_ = nullptr;
    TEditorSession* session_ = nullptr;
    int subscription_ = 0;
    bool updating_ = false; // the sliders are being placed by code
    static constexpr int WheelNotch = 120;
    int wheelRest_ = 0; // wheel angle not yet a whole notch
};

} // namespace gf
