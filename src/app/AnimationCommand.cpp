// Animate Cartoon (F2): the animation window over the drawing area's image.
#include "animation/ui/Animation.h"
#include "app/CommandHandlers.h"
#include "app/FormHelpers.h"
#include "app/MainUnit.h"

namespace gf {

void ViewAnimation(TCommandContext& c) {
    TDrawAreaModel& area = c.DrawArea.Model;
    // A floating selection becomes part of the image first, so the frames show it.
    area.CommitSelection();
    TChildForm* document = c.ActiveDocument();
    TAnimationSource source{{&area.Image, area.CharaWidth(), area.CharaHeight(), area.CharaZoom()},
                            [&c]() -> const std::array<RGBQuad, 256>* {
                                const TCanvasDocument* d = c.Session.ActiveDocument();
                                return d ? &d->ColorTable() : nullptr;
                            },
                            document ? document->FileName() : QString()};
    TFormAnimation form(&c.Main, std::move(source));
    CenterOnOwner(form);
    form.exec();
}

} // namespace gf
