/*
 * Checks the camera sound in three ways: the embedded WAV's header and loudness, its equality with
 * the committed file and with what the generating script writes, and playback with no audio
 * device. The expected numbers are fixed here, so a change to the sound has to be made in the
 * script, the committed file and these checks together.
 */
#include "platform/qt/Sound.h"

#include "support/LittleEndian.h"
#include "support/qt/Files.h"
#include "support/qt/Process.h"
#include "support/qt/Wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

using lv::test::Le16;
using lv::test::Le32;
using lv::test::ReadFile;

TEST(CameraSound, EmbeddedWaveIsTheShutterClickInTheExpectedFormat)
{
    const QByteArray wav = ReadFile(QString::fromLatin1(lv::kCameraSoundResource));
    // A 44-byte header and 31600 bytes of samples: 7900 frames of 4 bytes, about 0.36 s at 22050
    // per second.
    ASSERT_EQ(wav.size(), 44 + 31600);
    EXPECT_EQ(wav.left(4), QByteArray("RIFF"));
    EXPECT_EQ(Le32(wav, 4), std::uint32_t(wav.size() - 8));
    EXPECT_EQ(wav.mid(8, 8), QByteArray("WAVEfmt "));
    EXPECT_EQ(Le32(wav, 16), 16u);     // plain PCM header
    EXPECT_EQ(Le16(wav, 20), 1u);      // PCM
    EXPECT_EQ(Le16(wav, 22), 2u);      // channels
    EXPECT_EQ(Le32(wav, 24), 22050u);  // samples per second
    EXPECT_EQ(Le32(wav, 28), 88200u);  // bytes per second
    EXPECT_EQ(Le16(wav, 32), 4u);      // bytes per frame
    EXPECT_EQ(Le16(wav, 34), 16u);     // bits per sample
    EXPECT_EQ(wav.mid(36, 4), QByteArray("data"));
    EXPECT_EQ(Le32(wav, 40), 31600u);

    // A click: loud near the start, silent at the end, never clipped.
    int peak = 0, tail = 0;
    for (int i = 44; i + 1 < wav.size(); i += 2) {
        // Widened to int before abs, so -32768 becomes 32768 and fails the clipping check.
        const int s = std::abs(static_cast<std::int16_t>(Le16(wav, i)));
        peak = std::max(peak, s);
        // The last 4000 bytes are 1000 frames, about 45 ms.
        if (i >= wav.size() - 4000)
            tail = std::max(tail, s);
    }
    EXPECT_GT(peak, 16000);
    EXPECT_LT(peak, 32767);
    EXPECT_LT(tail, 300);
}

TEST(CameraSound, CommittedFileIsWhatTheScriptMakesAndWhatIsEmbedded)
{
    const QString committed = QStringLiteral(LV_SOURCE_DIR "/resources/camara.wav");
    EXPECT_EQ(ReadFile(committed), ReadFile(QString::fromLatin1(lv::kCameraSoundResource)));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString made = dir.filePath(QStringLiteral("camara.wav"));
    const auto r = lv::test::RunProgram(QStringLiteral("python3"), {QStringLiteral(LV_SOURCE_DIR "/scripts/make-camera-sound.py"), made});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(ReadFile(made), ReadFile(committed));
}

// Xvfb has no sound card: playing must neither block nor crash, again and again.
TEST(CameraSound, PlaysWithoutAnAudioDevice)
{
    for (int i = 0; i < 3; ++i) {
        lv::PlayCameraSound();
        lv::test::Settle(150);
    }
    // No pause between these two: the second call may come while the first sound is still being
    // handled.
    lv::PlayCameraSound();
    lv::PlayCameraSound();
    lv::test::Settle(400);
}

} // namespace
