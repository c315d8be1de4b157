#include "ui/main/PictureListForm.h"

#include "lib/Filename.h"
#include "lib/Registry.h"
#include "lib/gui/Controlstate.h"
#include "platform/vcl/qt/builders.h"
#include "platform/vcl/qt/input.h"
#include "ui/services/Messagetext.h"
#include "ui/services/Preference.h"
#include "ui/picture/frame/Previewdialog.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

using Vcl::TListItem;
using Vcl::TListView;

namespace {

// The role under which a row keeps each column's text as Shift-JIS.
constexpr int kSjisRole = Qt::UserRole;

int Sign(long long a, long long b)
{
    return (a > b) - (a < b);
}

// A list beside its preview, the two parted by a splitter; the preview's panel starts 121 wide.
QSplitter* MakeListWithPreview(QWidget* parent, const char* listName, const char* splitterName,
                               const char* panelName, const char* frameName, TListView*& list, Vcl::TPanel*& panel,
                               TFramePainter*& frame)
{
    auto* splitter = new QSplitter(Qt::Horizontal, parent);
    splitter->setObjectName(splitterName);
    splitter->setHandleWidth(3);
    splitter->setChildrenCollapsible(false);
    list = new TListView(splitter);
    list->setObjectName(listName);
    list->SetHideSelection(false);
    panel = Vcl::NewPanel(splitter, panelName, Vcl::bvLowered, Vcl::bvRaised);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    frame = new TFramePainter(panel);
    frame->setObjectName(frameName);
    layout->addWidget(frame);
    splitter->addWidget(list);
    splitter->addWidget(panel);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    splitter->setSizes({400, 121});
    return splitter;
}

// The rows' texts of the five columns every list has.
_TK::_CVec<AMString> PictureTexts(TFormPainter& painter)
{
    _TK::_CVec<AMString> texts;
    const AFileName& file = painter.Manager->FileName;
    texts.push_back(IntToText(painter.WindowNumber));
    texts.push_back(file.Name().Text());
    texts.push_back(file.Directory().Text());
    texts.push_back(painter.Picture ? IntToText(painter.Picture->width) : AMString());
    texts.push_back(painter.Picture ? IntToText(painter.Picture->height) : AMString());
    return texts;
}

} // namespace


TFormPictureLists::TFormPictureLists(QWidget* owner, const char* className, const char* name, const QString& caption,
                                     int width, int height, bool withStandard, int previewTitle)
    : TForm(owner, className), PreviewTitle(previewTitle)
{
    setObjectName(name);
    setWindowTitle(caption);
    setFont(GothicFont(-13));
    SetMinimumBounds(width, height);
    SetBounds(Left(), Top(), width, height);

    auto* formLayout = new QVBoxLayout(this);
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->setSpacing(0);

    Splitter = new QSplitter(Qt::Vertical, this);
    Splitter->setObjectName("Splitter");
    Splitter->setHandleWidth(3);
    Splitter->setOpaqueResize(false);
    Splitter->setChildrenCollapsible(false);
    formLayout->addWidget(Splitter, 1);

    // The loaded pictures.
    PanelTop = new QWidget(Splitter);
    PanelTop->setObjectName("PanelTop");
    auto* top = new QVBoxLayout(PanelTop);
    top->setContentsMargins(2, 4, 2, 2);
    top->setSpacing(3);
    LabelLoaded = Vcl::NewLabel(PanelTop, "LabelLoaded", QStringLiteral("画像一覧"));
    top->addWidget(LabelLoaded);
    SplitterLoaded = MakeListWithPreview(PanelTop, "ListLoaded", "SplitterLoaded", "PanelImageLoaded", "ImageLoaded",
                                         ListLoaded, PanelImageLoaded, ImageLoaded);
    top->addWidget(SplitterLoaded, 1);
    PanelButtons = Vcl::NewPanel(PanelTop, "PanelButtons", Vcl::bvLowered);
    PanelButtons->setFixedHeight(22);
    auto* buttons = new QHBoxLayout(PanelButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    const QSize moveButton(120, 21);
    ButtonSetStandard =
        withStandard ? Vcl::NewButton(PanelButtons, "ButtonSetStandard", QStringLiteral("基準画像へ"), moveButton)
                     : nullptr;
    ButtonAddAll = Vcl::NewButton(PanelButtons, "ButtonAddAll", QStringLiteral("すべてを変更へ"), moveButton);
    ButtonAdd = Vcl::NewButton(PanelButtons, "ButtonAdd", QStringLiteral("変更へ"), moveButton);
    ButtonDelAll = Vcl::NewButton(PanelButtons, "ButtonDelAll", QStringLiteral("すべてを戻す"), moveButton);
    ButtonDel = Vcl::NewButton(PanelButtons, "ButtonDel", QStringLiteral("戻す"), moveButton);
    for (Vcl::TButton* b : {ButtonSetStandard, ButtonAddAll, ButtonAdd, ButtonDelAll, ButtonDel})
        if (b)
            buttons->addWidget(b);
    buttons->addStretch(1);
    top->addWidget(PanelButtons);

    // The standard and the pictures to change.
    PanelClient = new QWidget(Splitter);
    PanelClient->setObjectName("PanelClient");
    clientLayout_ = new QVBoxLayout(PanelClient);
    clientLayout_->setContentsMargins(2, 4, 2, 2);
    clientLayout_->setSpacing(3);
    LabelStandard = Vcl::NewLabel(PanelClient, "LabelStandard", QStringLiteral("基準画像"));
    clientLayout_->addWidget(LabelStandard);
    standardAreaIndex_ = clientLayout_->count();
    ListStandard = nullptr;
    if (withStandard) {
        ListStandard = new TListView(PanelClient);
        ListStandard->setObjectName("ListStandard");
        ListStandard->setFixedHeight(51);
        clientLayout_->addWidget(ListStandard);
    }
    LabelModified = Vcl::NewLabel(PanelClient, "LabelModified", QStringLiteral("変更される画像"));
    clientLayout_->addWidget(LabelModified);
    SplitterModified = MakeListWithPreview(PanelClient, "ListModified", "SplitterModified", "PanelImageModified",
                                           "ImageModified", ListModified, PanelImageModified, ImageModified);
    clientLayout_->addWidget(SplitterModified, 1);

    Splitter->addWidget(PanelTop);
    Splitter->addWidget(PanelClient);
    Splitter->setStretchFactor(0, 0);
    Splitter->setStretchFactor(1, 1);
    Splitter->setSizes({173, std::max(height - 173 - 25 - 3, 1)});

    PanelBottom = new QWidget(this);
    PanelBottom->setObjectName("PanelBottom");
    PanelBottom->setFixedHeight(25);
    auto* bottom = new QHBoxLayout(PanelBottom);
    bottom->setContentsMargins(2, 2, 2, 2);
    bottom->addStretch(1);
    PanelBottomRight = new QWidget(PanelBottom);
    PanelBottomRight->setObjectName("PanelBottomRight");
    PanelBottomRight->setFixedWidth(177);
    auto* okCancel = new QHBoxLayout(PanelBottomRight);
    okCancel->setContentsMargins(0, 0, 0, 0);
    // The two buttons fill the panel side by side: a gap between them would push Cancel past its edge.
    okCancel->setSpacing(0);
    ButtonOk = Vcl::NewOkButton(PanelBottomRight, QSize(88, 21));
    ButtonCancel = Vcl::NewCancelButton(PanelBottomRight, QSize(88, 21));
    okCancel->addWidget(ButtonOk);
    okCancel->addWidget(ButtonCancel);
    bottom->addWidget(PanelBottomRight);
    formLayout->addWidget(PanelBottom);
    SetCancelButton(ButtonCancel);

    const QString captions[5] = {QStringLiteral("No"), QStringLiteral("名前"), QStringLiteral("パス"),
                                 QStringLiteral("幅"), QStringLiteral("高さ")};
    for (int i = 0; i < 5; ++i)
        for (TListView* list : Lists())
            list->AddColumn(captions[i], PictureColumnDefaults[i], i >= 3 ? Qt::AlignRight : Qt::AlignLeft);

    ConnectList(ListLoaded);
    ConnectList(ListModified);
    if (ButtonSetStandard)
        connect(ButtonSetStandard, &QPushButton::clicked, this, [this] { ButtonSetStandardClick(); });
    connect(ButtonAddAll, &QPushButton::clicked, this, [this] { ButtonAddAllClick(); });
    connect(ButtonAdd, &QPushButton::clicked, this, [this] { ButtonAddClick(); });
    connect(ButtonDelAll, &QPushButton::clicked, this, [this] { ButtonDelAllClick(); });
    connect(ButtonDel, &QPushButton::clicked, this, [this] { ButtonDelClick(); });
}

TFormPictureLists::~TFormPictureLists() = default;

void TFormPictureLists::ConnectList(TListView* list)
{
    list->OnClick = [this] { ListLoadedClick(); };
    list->OnColumnClick = [this, list](int column) { ListLoadedColumnClick(list, column); };
    list->OnCompare = [this](const TListItem* a, const TListItem* b) { return ListLoadedCompare(a, b); };
    list->OnSelectItem = [this, list](TListItem* item, bool selected) { ListLoadedSelectItem(list, item, selected); };
}

_TK::_CVec<TListView*> TFormPictureLists::Lists() const
{
    _TK::_CVec<TListView*> lists;
    lists.push_back(ListLoaded);
    if (ListStandard)
        lists.push_back(ListStandard);
    lists.push_back(ListModified);
    return lists;
}

void TFormPictureLists::AddListColumn(const QString& caption, int width)
{
    for (TListView* list : Lists())
        list->AddColumn(caption, width);
}

void TFormPictureLists::ReadListState(const char* keyName)
{
    try {
        _TK::ARegistry store = APreference::OpenStore(keyName);
        ReadFormPlacement(store, *this, false);
        int n = 0;
        for (TListView* list : Lists())
            n = ReadColumnWidths(store, *list, n);
    } catch (...) {
        // Without a settings key the form keeps its place and its widths.
    }
}

void TFormPictureLists::WriteListState(const char* keyName) const
{
    try {
        _TK::ARegistry store = APreference::OpenStore(keyName);
        WriteFormPlacement(store, *this);
        int n = 0;
        for (TListView* list : Lists())
            n = WriteColumnWidths(store, *list, n);
    } catch (...) {
        // What cannot be written is not kept; the form closes all the same.
    }
}

void TFormPictureLists::SetStandardArea(QWidget* area)
{
    clientLayout_->insertWidget(standardAreaIndex_, area);
}

void TFormPictureLists::AddClientBottom(QWidget* panel)
{
    clientLayout_->addWidget(panel);
}

_TK::_CVec<AMString> TFormPictureLists::ExtraItemTexts(TFormPainter&) const
{
    return {};
}

int TFormPictureLists::CompareExtraColumn(int column, const TListItem* item1, const TListItem* item2) const
{
    // By the bytes of the texts (an empty text first); equal texts are equal, so the sort keeps their order.
    const AMString a = ItemText(item1, column);
    const AMString b = ItemText(item2, column);
    return CompareText(a.CStr(), b.CStr());
}

TFormPainter* TFormPictureLists::PainterOf(const TListItem* item)
{
    return item ? static_cast<TFormPainter*>(item->Data()) : nullptr;
}

AMString TFormPictureLists::ItemText(const TListItem* item, int column)
{
    const QByteArray bytes = item->data(column, kSjisRole).toByteArray();
    return AMString(bytes.constData(), static_cast<size_t>(bytes.size()));
}

void TFormPictureLists::SetItemText(TListItem* item, int column, const AMString& text)
{
    item->setText(column, LabelText(text));
    item->setData(column, kSjisRole, QByteArray(text.CStr(), static_cast<int>(text.Length())));
}

TListItem* TFormPictureLists::AddPictureItem(TListView* list, TFormPainter* painter)
{
    _TK::_CVec<AMString> texts = PictureTexts(*painter);
    for (const AMString& text : ExtraItemTexts(*painter))
        texts.push_back(text);
    TListItem* item = list->AddItem({}, painter);
    for (size_t c = 0; c < texts.size(); ++c)
        SetItemText(item, static_cast<int>(c), texts[c]);
    return item;
}

void TFormPictureLists::SetPictures(const AForms& pictures)
{
    for (TFormPainter* painter : pictures)
        if (painter)
            AddPictureItem(ListLoaded, painter);
}

TFormPainter* TFormPictureLists::GetStandardPicture() const
{
    return ListStandard ? PainterOf(ListStandard->Item(0)) : nullptr;
}

void TFormPictureLists::AppendPicturesToChange(AForms& pictures) const
{
    for (int i = 0; i < ListModified->Count(); ++i)
        if (TFormPainter* painter = PainterOf(ListModified->Item(i)))
            pictures.push_back(painter);
}

void TFormPictureLists::MoveItem(TListView* from, int index, TListView* to)
{
    if (TFormPainter* painter = PainterOf(from->Item(index)))
        AddPictureItem(to, painter);
    from->DeleteItem(index);
}

void TFormPictureLists::MoveAll(TListView* from, TListView* to)
{
    for (int i = 0; i < from->Count(); ++i)
        if (TFormPainter* painter = PainterOf(from->Item(i)))
            AddPictureItem(to, painter);
    from->Clear();
    UpdateButtons();
}

void TFormPictureLists::MoveSelected(TListView* from, TListView* to)
{
    const int i = from->ItemIndex();
    if (i < 0)
        return;
    MoveItem(from, i, to);
    // The row that took its place, else the new last row, else none.
    from->SetItemIndex(std::min(i, from->Count() - 1));
    UpdateButtons();
}

void TFormPictureLists::ButtonSetStandardClick()
{
    const int i = ListLoaded->ItemIndex();
    if (!ListStandard || i < 0)
        return;
    TFormPainter* former = PainterOf(ListStandard->Item(0));
    const bool hadStandard = ListStandard->Count() > 0;
    MoveItem(ListLoaded, i, ListStandard);
    if (hadStandard) {
        ListStandard->DeleteItem(0);
        if (former)
            AddPictureItem(ListLoaded, former);
    }
    ListLoaded->SetSelected(nullptr);
    UpdateButtons();
}

void TFormPictureLists::ButtonAddAllClick()
{
    MoveAll(ListLoaded, ListModified);
}

void TFormPictureLists::ButtonDelAllClick()
{
    MoveAll(ListModified, ListLoaded);
}

void TFormPictureLists::ButtonAddClick()
{
    MoveSelected(ListLoaded, ListModified);
}

void TFormPictureLists::ButtonDelClick()
{
    MoveSelected(ListModified, ListLoaded);
}

void TFormPictureLists::ListLoadedClick()
{
    UpdateButtons();
}

void TFormPictureLists::ListLoadedColumnClick(TListView* sender, int column)
{
    bool& ascending = sender == ListLoaded ? LoadedAscending : ModifiedAscending;
    ascending = !ascending;
    SortAscending = ascending;
    SortColumn = column;
    sender->AlphaSort();
    UpdateButtons();
}

int TFormPictureLists::ListLoadedCompare(const TListItem* item1, const TListItem* item2) const
{
    int result;
    switch (SortColumn) {
    case 0:
    case 3:
    case 4: {
        // Numbers from the windows and their pictures, not from the texts.
        const TFormPainter* a = PainterOf(item1);
        const TFormPainter* b = PainterOf(item2);
        const auto key = [this](const TFormPainter* p) -> long long {
            if (!p)
                return 0;
            if (SortColumn == 0)
                return p->WindowNumber;
            if (!p->Picture)
                return 0;
            return SortColumn == 3 ? p->Picture->width : p->Picture->height;
        };
        result = Sign(key(a), key(b));
        break;
    }
    case 1:
    case 2: {
        const AMString a = ItemText(item1, SortColumn);
        const AMString b = ItemText(item2, SortColumn);
        result = CompareNoCase(a.CStr(), b.CStr());
        break;
    }
    default:
        result = CompareExtraColumn(SortColumn, item1, item2);
        break;
    }
    result = Sign(result, 0);
    return SortAscending ? result : -result;
}

void TFormPictureLists::ListLoadedSelectItem(TListView* sender, TListItem* item, bool selected)
{
    TFramePainter* frame = sender == ListLoaded ? ImageLoaded : ImageModified;
    ShowPreview(frame, selected ? PainterOf(item) : nullptr);
    UpdateButtons();
}

void TFormPictureLists::ShowPreview(TFramePainter* frame, TFormPainter* painter)
{
    ShowPreviewPicture(
        *frame, [painter] { return painter && painter->Picture ? painter->CurrentBitmap() : PMemBitmap(); },
        Handle(), MessageText(PreviewTitle));
}

void TFormPictureLists::UpdateButtons()
{
    const bool loadedSelected = ListLoaded->Selected() != nullptr;
    if (ButtonSetStandard)
        ButtonSetStandard->setEnabled(loadedSelected);
    ButtonAddAll->setEnabled(ListLoaded->Count() > 0);
    ButtonAdd->setEnabled(loadedSelected);
    ButtonDelAll->setEnabled(ListModified->Count() > 0);
    ButtonDel->setEnabled(ListModified->Selected() != nullptr);
}
