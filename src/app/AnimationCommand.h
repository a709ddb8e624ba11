#pragma once
// Animate Cartoon (F2): the animation window over the drawing area's image.
namespace gf {

class TGlyphforgeMainForm;

void ViewAnimation(TGlyphforgeMainForm& main);

} // namespace gf
