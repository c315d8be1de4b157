/*
 * Holds what both size-matching forms add to the picture lists. Each form gets a sixth shape
 * column, filled through ExtraItemTexts. Under the lists sits a panel whose combo lists the six
 * fitting methods, with the caller's reference word in each text. Helpers move the method and the
 * column widths between the controls and APreference. The subclasses call these helpers from their
 * own show and close handlers.
 */
#include "ui/main/SizeMatchForm.h"

#include "ui/services/Messagetext.h"
#include "ui/services/Preference.h"

#include <QHBoxLayout>
#include <QResizeEvent>

namespace {

// Widths of a list's six columns when nothing usable is stored.
constexpr std::int32_t kColumnDefaults[6] = {50, 70, 150, 50, 50, 80};

// The method texts; %1 is what the pictures are matched to.
const char16_t* const kMethodTexts[SizeMatchMethodCount] = {
    u"1 縦横比を保存して、幅を合わせる。高さは%1より大きくなってもよい。",
    u"2 縦横比を保存して、幅を合わせる。高さが%1より大きくなる場合、高さを合わせる。",
    u"3 縦横比を保存して、高さを合わせる。幅は%1より大きくなってもよい。",
    u"4 縦横比を保存して、高さを合わせる。幅が%1より大きくなる場合、幅を合わせる。",
    u"5 縦横比を保存して、面積をあわせる。",
    u"6 縦横比を保存せず、同じ大きさにする。",
};

// A panel that reports its resizing.
class AResizingPanel : public QWidget {
public:
    AResizingPanel(QWidget* parent, std::function<void()> onResize) : QWidget(parent), onResize_(std::move(onResize)) {}

protected:
    // The base handler runs first, so the size the callback reads is already the new one.
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        onResize_();
    }

private:
    std::function<void()> onResize_;
};

} // namespace

TFormSizeMatch::TFormSizeMatch(QWidget* owner, const char* className, const char* name, int height,
                               bool withStandard, const QString& reference)
    : TFormPictureLists(owner, className, name, QStringLiteral("マッチング-サイズ"), 620, height, withStandard, 15)
{
    AddListColumn(QStringLiteral("形状"), kColumnDefaults[5]);

    // The callback runs on every resize of the panel and stretches the combo to its width.
    PanelModify = new AResizingPanel(PanelClient, [this] { PanelModifyResize(); });
    PanelModify->setObjectName("PanelModify");
    PanelModify->setFixedHeight(42);
    LabelModify = new QLabel(QStringLiteral("変更方法"), PanelModify);
    LabelModify->setObjectName("LabelModify");
    LabelModify->move(0, 3);
    ComboModify = new QComboBox(PanelModify);
    ComboModify->setObjectName("ComboModify");
    for (const char16_t* text : kMethodTexts)
        ComboModify->addItem(QString::fromUtf16(text).replace(QStringLiteral("%1"), reference));
    ComboModify->move(0, 20);
    AddClientBottom(PanelModify);
    // UpdateButtons is virtual, so each subclass decides anew whether OK is enabled for the new
    // method.
    connect(ComboModify, &QComboBox::currentIndexChanged, this, [this] { UpdateButtons(); });
}

void TFormSizeMatch::PanelModifyResize()
{
    // The combo takes the panel's whole inner width but keeps its natural height.
    ComboModify->resize(PanelModify->contentsRect().width(), ComboModify->sizeHint().height());
}

void TFormSizeMatch::ReadColumns(std::initializer_list<int> firstEntries)
{
    const APreference* p = APreference::Instance();
    const _TK::_CVec<Vcl::TListView*> lists = Lists();
    const int* first = firstEntries.begin();
    // Lists and first entries are taken in pairs until either runs out. With {0, 12}, the first
    // list uses entries 0 to 5 and the second 12 to 17, each column falling back to its default.
    for (size_t l = 0; l < lists.size() && first != firstEntries.end(); ++l, ++first)
        for (int c = 0; c < 6; ++c)
            lists[l]->SetColumnWidth(c, StoredColumnWidth(p->SizeMatchColumns[*first + c], kColumnDefaults[c]));
}

void TFormSizeMatch::WriteColumns(std::initializer_list<int> firstEntries) const
{
    APreference* p = APreference::Instance();
    const _TK::_CVec<Vcl::TListView*> lists = Lists();
    const int* first = firstEntries.begin();
    // The widths are taken as the lists show them now, into the same entries ReadColumns reads.
    for (size_t l = 0; l < lists.size() && first != firstEntries.end(); ++l, ++first)
        for (int c = 0; c < 6; ++c)
            p->SizeMatchColumns[*first + c] = lists[l]->ColumnWidth(c);
}

void TFormSizeMatch::ReadMethod()
{
    const TSizeMatchMethod method = APreference::Instance()->SizeMatchMethod;
    // A stored -1 or a value past the sixth method selects the first method.
    ComboModify->setCurrentIndex(method >= 0 && method < SizeMatchMethodCount ? method : 0);
}

void TFormSizeMatch::WriteMethod() const
{
    // A form closed with no method chosen stores -1, which ReadMethod turns into the first method
    // next time.
    APreference::Instance()->SizeMatchMethod = Method();
}

_TK::_CVec<AMString> TFormSizeMatch::ExtraItemTexts(TFormPainter& painter) const
{
    _TK::_CVec<AMString> texts;
    // A window without a picture still gets its one extra text, empty, so the shape column stays
    // in line.
    if (!painter.Picture) {
        texts.push_back(AMString());
        return texts;
    }
    const std::int32_t w = painter.Picture->width, h = painter.Picture->height;
    // Sorted by their Shift-JIS bytes, the shapes come as landscape, portrait, square.
    texts.push_back(MessageText(w > h ? miLandscape : w < h ? miPortrait : miSquare));
    return texts;
}
