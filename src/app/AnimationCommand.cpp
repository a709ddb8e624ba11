#include "app/AnimationCommand.h"

#include "animation/ui/Animation.h"
#include "app/FormHelpers.h"
#include "app/MainUnit.h"

namespace gf {

void ViewAnimation(TGlyphforgeMainForm& main) {
    TDrawAreaModel& area = main.DrawArea()->Model;
    // A floating selection becomes part of the image first, so the frames show it.
    area.CommitSelection();
    TChildForm* document = main.ActiveDocument();
    TAnimationSource source{{&area.Image, area.CharaWidth(), area.CharaHeight(), area.CharaZoom()},
                            [&main]() -> const std::array<RGBQuad, 256>* {
                                const TCanvasDocument* d = main.Session().ActiveDocument();
                                return d ? &d->ColorTable() : nullptr;
                            },
                            document ? document->FileName() : QString()};
    TFormAnimation form(&main, std::move(source));
    CenterOnOwner(form);
    form.exec();
}

} // namespace gf
