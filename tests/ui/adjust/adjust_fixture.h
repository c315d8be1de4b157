// The surroundings of a colour dialog in tests: a private settings store, an injected screen, scripted
// message boxes and name prompts, and small pictures.
#pragma once

#include "picture/Adib.h"
#include "platform/vcl/qt/inputquery.h"
#include "platform/win32/drives.h"
#include "platform/win32/gui.h"
#include "support/program_temp_dir.h"
#include "support/scripted_boxes.h"
#include "support/sjis.h"
#include "support/test_data.h"
#include "ui/adjust/AdjustDialog.h"
#include "ui/services/Preference.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QString>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A colour dialog that counts the refreshes of its preview.
template <class D>
class TCounting : public D {
public:
    using D::D;
    void UpdatePreview() override
    {
        ++previews;
        D::UpdatePreview();
    }
    int previews = 0;
};

struct AAdjustTest : ::testing::Test, AScriptedBoxes {
    void SetUp() override
    {
        static int run = 0;
        const std::string dir = ProgramTempDir("gp-adjust-test") + "/" + std::to_string(run++);
        std::filesystem::create_directories(dir);
        setenv("GLIMMERPRESS_RUNTIME_DIR", (dir + "/run").c_str(), 1);
        setenv("GLIMMERPRESS_REGISTRY", (dir + "/registry").c_str(), 1);
        // The settings key is named after the program's own file, which needs a drive letter.
        setenv("GLIMMERPRESS_DRIVES", ("T=" + dir + ";B=" GP_BINARY_DIR ";P=" + fixture::Photos()).c_str(), 1);
        w32::ReloadDriveTable();
        SetScreen(1024, 768);
        SetDesktopMetricsSource([this] { return metrics; });
        AnswerBoxes();
        SetInputQueryResponder([this](const QString& caption, const QString& prompt, QString& value) {
            prompts.push_back({caption, prompt, value});
            if (names.empty())
                return false;
            value = names.front();
            names.pop_front();
            return true;
        });
        APreference::Instance()->ColorFullDialog = true;
    }
    void TearDown() override
    {
        SetInputQueryResponder(nullptr);
        SetMessageBoxResponder(nullptr);
        SetDesktopMetricsSource(nullptr);
        Graphics::SetPixelLimit(Graphics::kDefaultPixelLimit);
        APreference::Release();
    }

    void SetScreen(int width, int height)
    {
        metrics.screenWidth = width;
        metrics.screenHeight = height;
        metrics.workArea = RECT{0, 0, width, height - 40};
    }

    // A picture of one colour (bytes blue, green, red), or of the colours given row after row.
    static PMemBitmap Picture(int width, int height, std::uint32_t bgr = 0x808080)
    {
        PMemBitmap b = CreateMemBitmap();
        b->SetSize(width, height);
        auto* p = reinterpret_cast<std::uint32_t*>(b->Bits());
        for (int i = 0; i < width * height; ++i)
            p[i] = bgr;
        return b;
    }
    // 256 colours on 16 x 16 pixels: colour i is i x step (bytes blue, green, red).
    static PMemBitmap Colours(std::uint32_t step)
    {
        PMemBitmap b = Picture(16, 16);
        auto* p = reinterpret_cast<std::uint32_t*>(b->Bits());
        for (std::uint32_t i = 0; i < 256; ++i)
            p[i] = i * step & 0xFFFFFF;
        return b;
    }
    // A dialog of class D made with (no owner, args), given the picture and shown, as Execute does before
    // the modal loop; its refreshes counted from then on.
    template <class D, class... A>
    static std::unique_ptr<TCounting<D>> Show(PMemBitmap picture, A... args)
    {
        auto d = std::make_unique<TCounting<D>>(nullptr, args...);
        d->SetSource(picture);
        d->show();
        d->previews = 0;
        return d;
    }
    // The dialog's preview is the expected bitmap, byte for byte.
    static void ExpectPreview(const TDialogColorAdjust& d, const PMemBitmap& expected)
    {
        const PMemBitmap shown = d.FrameTarget->Bitmap;
        ASSERT_EQ(shown->ByteSize(), expected->ByteSize());
        EXPECT_EQ(std::memcmp(shown->Bits(), expected->Bits(), shown->ByteSize()), 0);
    }
    static std::uint32_t Pixel(const PMemBitmap& b, int x, int y)
    {
        return static_cast<const std::uint32_t*>(b->ScanLine(y))[x] & 0xFFFFFF;
    }
    static std::string Text(const QLabel* label) { return label->text().toStdString(); }
    // A UTF-8 literal as a plain string.
    static std::string U8(std::u8string_view s) { return std::string(s.begin(), s.end()); }
    // A slider label's text: a blank, the word, a blank and the value.
    static std::string SliderText(std::u8string_view word, const std::string& value)
    {
        std::string text(1, ' ');
        text.append(word.begin(), word.end());
        text += ' ';
        text += value;
        return text;
    }

    // Acts on the visible dialog of class D once its modal loop runs.
    template <class D>
    static void Later(std::function<void(D*)> act)
    {
        QTimer::singleShot(0, [act] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = dynamic_cast<D*>(w); d && d->isVisible())
                    act(d);
        });
    }

    // Grabs the dialog into a PNG in the test program's folder and checks its size and that every text
    // given (labels, buttons, group captions) has its glyphs in the font and leaves ink where it stands.
    static void ExpectScreenshot(QWidget& dialog, const std::string& name, QSize size,
                                 std::initializer_list<const QWidget*> texts)
    {
        QApplication::processEvents();
        const QString file = QString::fromStdString(ProgramTempDir() + "/" + name + ".png");
        ASSERT_TRUE(dialog.grab().save(file, "PNG"));
        const QImage shot(file);
        EXPECT_EQ(shot.size(), size) << name;
        for (const QWidget* w : texts) {
            QString text;
            if (auto* label = qobject_cast<const QLabel*>(w))
                text = label->text();
            else if (auto* button = qobject_cast<const QAbstractButton*>(w))
                text = button->text();
            else
                text = w->property("title").toString();
            ASSERT_FALSE(text.isEmpty()) << name << " " << w->objectName().toStdString();
            const QFontMetrics metrics(w->font());
            for (QChar ch : text)
                EXPECT_TRUE(metrics.inFont(ch)) << name << " " << text.toStdString();
            const QRect r(w->mapTo(&dialog, QPoint()), w->size());
            int ink = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    ink += qGray(shot.pixel(x, y)) < 96;
            EXPECT_GT(ink, 20) << name << " " << text.toStdString();
        }
    }

    // A photograph of the fixtures as a bitmap.
    static PMemBitmap Photo(const char* file)
    {
        QImage image(QString::fromStdString(fixture::Photo(file)));
        if (image.isNull()) {
            ADD_FAILURE() << "no photograph " << fixture::Photo(file);
            return Picture(320, 200, 0x4080C0);
        }
        image = image.convertToFormat(QImage::Format_RGB32);
        PMemBitmap b = CreateMemBitmap();
        b->SetSize(image.width(), image.height());
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(b->ScanLine(y), image.constScanLine(y), b->RowBytes());
        return b;
    }

    struct APrompt {
        QString caption;
        QString prompt;
        QString offered;
    };

    ADesktopMetrics metrics;
    std::vector<APrompt> prompts;
    std::deque<QString> names;
};
