// The document windows follow the session: a window appears when a document opens and goes
// when it closes, whoever opened or closed it.
#include "app/MainUnit.h"

#include "app/WindowCommands.h"
#include "documents/ui/ChildWin.h"
#include "widgets/MdiArea.h"

#include <QMdiSubWindow>

namespace gf {

void TGlyphforgeMainForm::FollowDocuments() {
    documentWindows_ = session_.Subscribe([this](const TSessionEvent& event) {
        if (const auto* opened = std::get_if<TDocumentOpened>(&event))
            CreateDocumentWindow(opened->DocumentID);
        else if (const auto* closed = std::get_if<TDocumentClosed>(&event))
            CloseDocumentWindow(closed->DocumentID);
    });
}

void TGlyphforgeMainForm::CreateDocumentWindow(int documentID) {
    auto* form = new TChildForm(*this, documentID);
    QMdiSubWindow* window = mdiArea_->addSubWindow(form);
    PrepareDocumentWindow(*window);
    form->SetSubWindow(window);
    window->show();
}

void TGlyphforgeMainForm::CloseDocumentWindow(int documentID) {
    // A window that agreed to close asked for this itself and is going already.
    if (TChildForm* form = DocumentWindow(documentID); form && !form->Closing())
        form->CloseAgreed();
}

TChildForm* TGlyphforgeMainForm::DocumentWindow(int documentID) const {
    for (TChildForm* form : Documents())
        if (form->DocumentID() == documentID)
            return form;
    return nullptr;
}

TChildForm* TGlyphforgeMainForm::NewDocument() {
    return DocumentWindow(session_.OpenDocument().DocumentID);
}

} // namespace gf
