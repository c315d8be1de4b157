// The bevels and borders of the forms' panels, form by form, as each form's layout gives them: the
// previews lowered outside and raised inside, client panels raised with a wide bevel and border, button
// rows without bevel.
#include "form_fixture.h"

#include "platform/vcl/qt/panel.h"
#include "ui/adjust/RGBDialog.h"
#include "ui/adjust/StrengthDialog.h"
#include "ui/colorpicker/ColorSelectionForm.h"
#include "ui/main/ColorMatchingForm.h"
#include "ui/main/ColorModifyAllForm.h"
#include "ui/main/ModeDialog.h"
#include "ui/main/ResizeDialog.h"
#include "ui/main/SetupDialog.h"
#include "ui/main/SizeMatchPictureForm.h"
#include "ui/main/SizeMatchRegionForm.h"
#include "ui/picture/JpegQualityDialog.h"

#include <functional>
#include <memory>
#include <vector>

namespace {

using Vcl::bvLowered;
using Vcl::bvNone;
using Vcl::bvRaised;

struct APanelBevel {
    const char* panel;
    Vcl::TBevelCut outer, inner;
    int bevelWidth, borderWidth;
};

struct AFormBevels {
    const char* form;
    std::function<std::unique_ptr<QWidget>()> make;
    std::vector<APanelBevel> panels;
};

template <class TFormClass, class... Args>
std::function<std::unique_ptr<QWidget>()> Make(Args... args)
{
    return [=] { return std::unique_ptr<QWidget>(new TFormClass(nullptr, args...)); };
}

using PanelBevels = APictureFormTest;

TEST_F(PanelBevels, EveryFormTakesItsLayoutsBevels)
{
    const APanelBevel preview{"PanelImage", bvLowered, bvRaised, 1, 0};
    const APanelBevel previewClient{"PanelClient", bvRaised, bvNone, 6, 6};
    const APanelBevel previewButtons{"PanelBottom", bvNone, bvNone, 1, 2};
    const std::vector<APanelBevel> lists = {{"PanelImageLoaded", bvLowered, bvRaised, 1, 0},
                                            {"PanelImageModified", bvLowered, bvRaised, 1, 0},
                                            {"PanelButtons", bvLowered, bvNone, 1, 0}};
    const AFormBevels forms[] = {
        {"colour matching", Make<TFormColorMatch>(), lists},
        {"colour adjustment for all", Make<TFormColorModifyAll>(), lists},
        {"size matching to a picture", Make<TFormSizeMatchPicture>(), lists},
        {"size matching to a region", Make<TFormSizeMatchRegion>(), lists},
        {"colour adjustment",
         Make<TDialogRGB>(true, cmRGB),
         {{"PanelTarget", bvLowered, bvRaised, 1, 0},
          {"PanelSource", bvLowered, bvRaised, 1, 0},
          {"PanelTop", bvLowered, bvRaised, 1, 0},
          {"PanelBottom", bvNone, bvNone, 1, 2},
          {"PanelDist1", bvLowered, bvNone, 1, 0},
          {"PanelTrans1", bvLowered, bvNone, 1, 0},
          {"PanelDInfo1", bvNone, bvNone, 1, 8},
          {"PanelTInfo1", bvNone, bvNone, 1, 8}}},
        {"colour mode", Make<TDialogMode>(), {previewClient, preview, previewButtons}},
        {"resize", Make<TDialogResize>(), {previewClient, preview, previewButtons}},
        {"strength",
         Make<TDialogStrength>(),
         {previewClient, preview, previewButtons, {"PanelMainClient", bvNone, bvNone, 1, 0}}},
        {"JPEG quality", Make<TDialogJpegQuality>(), {preview}},
        {"setup",
         Make<TDialogSetup>(),
         {{"PanelUndoClient", bvRaised, bvNone, 6, 6},
          {"PanelColorClient", bvRaised, bvNone, 6, 6},
          {"PanelBgcolor", bvLowered, bvRaised, 1, 0},
          {"PanelBottom", bvNone, bvNone, 1, 4}}},
        {"colour picker",
         Make<TFormColorSelection>(),
         {{"PanelClient", bvNone, bvNone, 1, 0},
          {"PanelClientTop", bvLowered, bvRaised, 1, 0},
          {"PanelRGBClient", bvRaised, bvNone, 1, 8}}},
    };
    for (const AFormBevels& f : forms) {
        SCOPED_TRACE(f.form);
        const std::unique_ptr<QWidget> form = f.make();
        for (const APanelBevel& p : f.panels) {
            SCOPED_TRACE(p.panel);
            const auto* panel = form->findChild<Vcl::TPanel*>(QString::fromLatin1(p.panel));
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ(panel->BevelOuter(), p.outer);
            EXPECT_EQ(panel->BevelInner(), p.inner);
            EXPECT_EQ(panel->BevelWidth(), p.bevelWidth);
            EXPECT_EQ(panel->BorderWidth(), p.borderWidth);
        }
    }
}

} // namespace
