// The View menu's commands.
#include "app/MainUnit.h"

#include <QAction>

namespace gf {

void TGlyphforgeMainForm::ViewZoom(int level) {
    drawArea_->Model.SetZoom(level);
}

// The grid items are checkable: the drawing area shows what they say.
void TGlyphforgeMainForm::GridsChosen() {
    drawArea_->Model.MainGrid = Action(Command::ViewMainGrid)->isChecked();
    drawArea_->Model.SubGrid = Action(Command::ViewSubGrid)->isChecked();
    drawArea_->Model.Invalidate();
}

} // namespace gf
