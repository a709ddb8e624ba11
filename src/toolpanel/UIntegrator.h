#pragma once
// TIntegrator: the tool panel in the main window's left column. It hosts the actual-size view,
// the drawing area and the palette area, and carries the tool and tone buttons, the transform
// buttons, the colour controls and the palette command buttons around them.
#include <QFrame>
#include <QWidget>

#include <array>

class QSplitter;
class QFrame;

namespace gf {

class TMenuButton;
class TImageList;

class TIntegrator : public QWidget {
    Q_OBJECT
public:
    explicit TIntegrator(QWidget* parent = nullptr);

    static constexpr int MinimumWidth = 394;
    static constexpr int MinimumHeight = 478;

    // Where the hosted views go.
    QWidget* PanelOrgArea() const { return panelOrgArea_; }
    QWidget* PanelDrawArea() const { return panelDrawArea_; }
    QWidget* PanelPaletteArea() const { return panelPaletteArea_; }

    TMenuButton* ToolButton(int tool) const { return toolButtons_.at(tool - 1); }
    TMenuButton* ToneButton(int tone) const { return toneButtons_.at(tone - 1); }

    // Shows which tool, tone and tone shift are chosen (exactly one tool, one tone).
    void ShowTool(int tool);
    void ShowTone(int tone);
    void ShowToneShift(bool shifted);
    // The buttons are usable exactly while a document is open.
    void SetButtonsEnabled(bool enabled);

signals:
    void ToolChosen(int tool);
    void ToneChosen(int tone);
    void ToneShiftToggled();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QFrame* panel7_;
    QFrame* panelOrgArea_;
    QFrame* panelDrawArea_;
    QFrame* panelPaletteArea_;
    std::array<TMenuButton*, 12> toolButtons_{};
    std::array<TMenuButton*, 9> toneButtons_{};
};

} // namespace gf
