#include "ui/main/SaveSelectForm.h"

#include "lib/Filename.h"
#include "lib/Placement.h"
#include "lib/Registry.h"
#include "lib/gui/Controlstate.h"
#include "platform/vcl/qt/input.h"
#include "platform/vcl/qt/builders.h"
#include "ui/services/Messagetext.h"
#include "ui/services/Preference.h"
#include "ui/picture/frame/Previewdialog.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QVBoxLayout>

#include <tuple>

#include <algorithm>

namespace {

enum AColumn { colSave, colNumber, colName, colFolder, colWidth, colHeight, colPixels, colShape, colCount };

struct AColumnSetup {
    const char16_t* caption;
    Qt::Alignment alignment;
    std::int32_t width; // when nothing is stored
};

const AColumnSetup kColumns[colCount] = {
    {u"保存", Qt::AlignLeft, 30},  {u"番号", Qt::AlignRight, 50}, {u"名前", Qt::AlignLeft, 100},
    {u"パス", Qt::AlignLeft, 150}, {u"幅", Qt::AlignRight, 70},   {u"高さ", Qt::AlignRight, 70},
    {u"画素", Qt::AlignRight, 80}, {u"形状", Qt::AlignLeft, 60},
};

constexpr std::int32_t kViewerWidth = 200;
// The preview's bevels on each side: the panel is as wide as the preview and these.
constexpr int kPreviewBevels = 2;
// The form's border, and the client panel's bevel and border, on each side.
constexpr int kBorderWidth = 4;
constexpr int kClientFrame = 6 + 6;

// The sign of a - b.
template <class T>
int Sign(T a, T b)
{
    return (a > b) - (a < b);
}

int Sign(int compared)
{
    return Sign(compared, 0);
}

std::int32_t WidthOf(const TFormPainter* p)
{
    return p && p->Picture ? p->Picture->width : 0;
}

std::int32_t HeightOf(const TFormPainter* p)
{
    return p && p->Picture ? p->Picture->height : 0;
}

AMString NameOf(const TFormPainter* p)
{
    return p ? p->Manager->FileName.Name().Text() : AMString();
}

AMString FolderOf(const TFormPainter* p)
{
    return p ? p->Manager->FileName.Directory().Text() : AMString();
}

// The shape's message: wider than high, higher than wide, or square.
int ShapeOf(const TFormPainter* p)
{
    const std::int32_t w = WidthOf(p), h = HeightOf(p);
    return w > h ? miLandscape : w < h ? miPortrait : miSquare;
}


// The client width at which the list shows every column whole, a vertical scroll bar beside them, and
// the preview, where it is shown, has its own width.
int FittingClientWidth(const Vcl::TListView& list, const QSplitter& splitter, bool preview)
{
    int columns = 0;
    for (int c = 0; c < list.columnCount(); ++c)
        columns += list.ColumnWidth(c);
    const int listWidth = columns + 2 * list.frameWidth() + list.verticalScrollBar()->sizeHint().width();
    const int previewWidth = preview ? splitter.handleWidth() + kViewerWidth + 2 * kPreviewBevels : 0;
    return listWidth + previewWidth + 2 * (kClientFrame + kBorderWidth);
}

QLabel* NewSpacer(QWidget* parent, const char* name)
{
    auto* label = Vcl::NewLabel(parent, name);
    label->setFixedHeight(4);
    return label;
}

} // namespace

TFormSaveSelect::TFormSaveSelect(QWidget* owner) : TForm(owner, "TFormSaveSelect")
{
    setObjectName("FormSaveSelect");
    setWindowTitle(QStringLiteral("閉じる"));
    SetCloseBoxOnly(Vcl::cfDialog);
    setFont(GothicFont(-13));
    SetMinimumBounds(640, 300);
    SetBounds(Left(), Top(), 640, 300);

    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(kBorderWidth, kBorderWidth, kBorderWidth, kBorderWidth);
    form->setSpacing(0);
    LabelInfo = Vcl::NewLabel(this, "LabelInfo", QStringLiteral("チェックマークをつけた画像は上書き保存されます。"));
    LabelSpacer1 = NewSpacer(this, "LabelSpacer1");
    LabelSpacer2 = NewSpacer(this, "LabelSpacer2");

    PanelClient = Vcl::NewPanel(this, "PanelClient", Vcl::bvRaised);
    PanelClient->SetBevelWidth(kClientFrame / 2);
    PanelClient->SetBorderWidth(kClientFrame / 2);
    auto* client = new QHBoxLayout(PanelClient);
    client->setContentsMargins(0, 0, 0, 0);
    Splitter = new QSplitter(Qt::Horizontal, PanelClient);
    Splitter->setObjectName("Splitter");
    Splitter->setHandleWidth(3);
    Splitter->setChildrenCollapsible(false);
    ListView = new Vcl::TListView(Splitter);
    ListView->setObjectName("ListView");
    for (const AColumnSetup& c : kColumns)
        ListView->AddColumn(QString::fromUtf16(c.caption), c.width, c.alignment);
    ListView->SetCheckBoxes(true);
    ListView->SetHideSelection(false);
    PanelPainter = Vcl::NewPanel(Splitter, "PanelPainter", Vcl::bvLowered, Vcl::bvRaised);
    auto* preview = new QHBoxLayout(PanelPainter);
    preview->setContentsMargins(0, 0, 0, 0);
    FramePainter = new TFramePainter(PanelPainter);
    FramePainter->setObjectName("FramePainter");
    FramePainter->setFocusPolicy(Qt::NoFocus);
    SetFaceBackground(*FramePainter);
    preview->addWidget(FramePainter);
    Splitter->addWidget(ListView);
    Splitter->addWidget(PanelPainter);
    Splitter->setStretchFactor(0, 1);
    Splitter->setStretchFactor(1, 0);
    // Sizes of the layout; the show puts the stored preview width in.
    Splitter->setSizes({400, kViewerWidth + 2 * kPreviewBevels});
    client->addWidget(Splitter);

    std::tie(PanelBottom, PanelBottomClient, PanelBottomRight) = Vcl::MakeButtonRow(this, 21, 0, 178);
    // The row's left end holds the two selection buttons.
    PanelButtons = Vcl::NewPanel(PanelBottom, "PanelButtons");
    PanelButtons->setFixedWidth(301);
    ButtonSelectAll = Vcl::NewButton(PanelButtons, "ButtonSelectAll", QStringLiteral("全て選択"), QRect(0, 0, 150, 21));
    ButtonDiselectAll =
        Vcl::NewButton(PanelButtons, "ButtonDiselectAll", QStringLiteral("全ての選択を解除"), QRect(151, 0, 150, 21));
    // The default button: Return presses it from the list too (the list passes Return on to the form).
    ButtonOk = Vcl::NewOkButton(PanelBottomRight, QRect(0, 0, 88, 21));
    ButtonCancel = Vcl::NewCancelButton(PanelBottomRight, QRect(90, 0, 88, 21));
    SetCancelButton(ButtonCancel);
    static_cast<QHBoxLayout*>(PanelBottom->layout())->insertWidget(0, PanelButtons);

    form->addWidget(LabelInfo);
    form->addWidget(LabelSpacer1);
    form->addWidget(PanelClient, 1);
    form->addWidget(LabelSpacer2);
    form->addWidget(PanelBottom);

    // The layout size is narrower than the list's columns, and the preview beside them takes a third of
    // it: the form opens as wide as both need. A stored placement still gives the bounds at show.
    SetClientWidth(std::max(ClientWidth(), FittingClientWidth(*ListView, *Splitter,
                                                              APreference::Instance()->UsePictureDialog)));

    connect(this, &TForm::Shown, this, [this] { FormShow(); });
    connect(this, &TForm::CloseQuery, this, [this](bool& canClose) { FormCloseQuery(canClose); });
    ListView->OnClick = [this] { ListViewClick(); };
    ListView->OnColumnClick = [this](int column) { ListViewColumnClick(column); };
    ListView->OnCompare = [this](const Vcl::TListItem* a, const Vcl::TListItem* b) { return ListViewCompare(a, b); };
    ListView->OnSelectItem = [this](Vcl::TListItem* item, bool selected) { ListViewSelectItem(item, selected); };
    // A check box turned by the keyboard counts as much as one clicked.
    connect(ListView, &QTreeWidget::itemChanged, this, [this] { UpdateCount(); });
    connect(ButtonSelectAll, &QPushButton::clicked, this, [this] { ButtonSelectAllClick(); });
    connect(ButtonDiselectAll, &QPushButton::clicked, this, [this] { ButtonDiselectAllClick(); });
}

TFormSaveSelect::~TFormSaveSelect() = default;

bool TFormSaveSelect::Execute(Vcl::TForm* owner, AForms& forms)
{
    _TK::ASharedPtr<TFormSaveSelect> form(new TFormSaveSelect(owner));
    for (TFormPainter* p : forms)
        form->AddPicture(p);
    PlaceWindow(form->Handle(), owner ? owner->Handle() : 0, 11, true);
    if (form->ShowModal() == Vcl::mrCancel)
        return false;
    AForms checked;
    for (int i = 0; i < form->ListView->Count(); ++i) {
        const Vcl::TListItem* item = form->ListView->Item(i);
        // A window that closed meanwhile is not handed back.
        if (item->Checked() && PainterOf(item))
            checked.push_back(PainterOf(item));
    }
    forms = checked;
    return true;
}

Vcl::TListItem* TFormSaveSelect::AddPicture(TFormPainter* painter)
{
    const std::int32_t w = WidthOf(painter), h = HeightOf(painter);
    // The pixel count in 64 bits: the sides of a picture may multiply past 32.
    const std::uint64_t pixels = std::uint64_t(std::max(w, 0)) * std::uint64_t(std::max(h, 0));
    Vcl::TListItem* item = ListView->AddItem(
        {QString(), QString::number(painter->WindowNumber), LabelText(NameOf(painter)), LabelText(FolderOf(painter)),
         QString::number(w), QString::number(h), LabelText(UInt64ToText(pixels, 3)), LabelText(MessageText(ShapeOf(painter)))},
        painter);
    // The user turns the boxes too.
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    return item;
}

TFormPainter* TFormSaveSelect::PainterOf(const Vcl::TListItem* item)
{
    return item ? static_cast<TFormPainter*>(item->Data()) : nullptr;
}

void TFormSaveSelect::FormShow()
{
    std::int32_t viewer = kViewerWidth;
    try {
        _TK::ARegistry store = APreference::OpenStore("SaveSelect");
        ReadFormPlacement(store, *this, false);
        ReadColumnWidths(store, *ListView);
        viewer = store.ReadInteger("viewer", "width", kViewerWidth);
    } catch (...) {
        // Without a settings key the form keeps its layout.
    }
    // The splitter's width once the form is laid out at its size; the preview keeps to it, the list keeps
    // a third at least. Without the preview the list takes it all.
    const int splitter = width() - 2 * kBorderWidth - 2 * kClientFrame;
    Splitter->resize(splitter, Splitter->height());
    if (APreference::Instance()->UsePictureDialog) {
        viewer = std::clamp(viewer, 1, std::max(1, splitter * 2 / 3));
        Splitter->setSizes({std::max(1, splitter - Splitter->handleWidth() - viewer - 2 * kPreviewBevels),
                            viewer + 2 * kPreviewBevels});
    } else {
        PanelPainter->hide();
        Splitter->handle(1)->hide();
        Splitter->setSizes({splitter, 0});
    }
    UpdateCount();
}

void TFormSaveSelect::FormCloseQuery(bool&)
{
    try {
        _TK::ARegistry store = APreference::OpenStore("SaveSelect");
        WriteFormPlacement(store, *this);
        WriteColumnWidths(store, *ListView);
        store.WriteInteger("viewer", "width", FramePainter->width());
    } catch (...) {
        // What cannot be written is not kept; the dialog closes all the same.
    }
}

void TFormSaveSelect::UpdateCount()
{
    int checked = 0;
    for (int i = 0; i < ListView->Count(); ++i)
        checked += ListView->Item(i)->Checked();
    LabelInfo->setText(QStringLiteral("選択: %1 (チェックマークをつけた画像は上書き保存されます。)").arg(checked));
}

void TFormSaveSelect::ListViewClick()
{
    UpdateCount();
}

void TFormSaveSelect::ButtonSelectAllClick()
{
    for (int i = 0; i < ListView->Count(); ++i)
        ListView->Item(i)->SetChecked(true);
    UpdateCount();
}

void TFormSaveSelect::ButtonDiselectAllClick()
{
    for (int i = 0; i < ListView->Count(); ++i)
        ListView->Item(i)->SetChecked(false);
    UpdateCount();
}

void TFormSaveSelect::ListViewColumnClick(int column)
{
    Ascending = !Ascending;
    SortColumn = column;
    ListView->AlphaSort();
}

int TFormSaveSelect::ListViewCompare(const Vcl::TListItem* item1, const Vcl::TListItem* item2) const
{
    const TFormPainter* a = PainterOf(item1);
    const TFormPainter* b = PainterOf(item2);
    int r = 0;
    switch (SortColumn) {
    case colSave:
        r = Sign(int(item1->Checked()), int(item2->Checked()));
        break;
    case colNumber:
        r = Sign(a ? a->WindowNumber : 0, b ? b->WindowNumber : 0);
        break;
    case colName:
        r = Sign(CompareNoCase(NameOf(a).CStr(), NameOf(b).CStr()));
        break;
    case colFolder:
        r = Sign(CompareNoCase(FolderOf(a).CStr(), FolderOf(b).CStr()));
        break;
    case colWidth:
        r = Sign(WidthOf(a), WidthOf(b));
        break;
    case colHeight:
        r = Sign(HeightOf(a), HeightOf(b));
        break;
    case colPixels:
        // Products and their difference in 64 bits; only the sign is handed on.
        r = Sign(std::int64_t(WidthOf(a)) * HeightOf(a), std::int64_t(WidthOf(b)) * HeightOf(b));
        break;
    case colShape:
        r = Sign(CompareText(MessageText(ShapeOf(a)).CStr(), MessageText(ShapeOf(b)).CStr()));
        break;
    default:
        break;
    }
    return Ascending ? r : -r;
}

void TFormSaveSelect::ListViewSelectItem(Vcl::TListItem* item, bool selected)
{
    if (PanelPainter->isHidden())
        return;
    // Losing the selection empties the preview.
    TFormPainter* painter = PainterOf(item);
    ShowPreviewPicture(
        *FramePainter,
        [&] { return selected && painter && painter->Picture ? painter->CurrentBitmap() : PMemBitmap(); },
        Handle(), MessageText(miSaveTitle));
}
