/*
 * Checks the camera sound as data and in use. The embedded WAV must have the expected header and
 * loudness, and must equal both the committed file and what the generating script writes now.
 * Playback is only required to return and not crash.
 */
#include "platform/x11/Sound.h"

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

using lv::test::le16;
using lv::test::le32;
using lv::test::readFile;

TEST(CameraSound, EmbeddedWaveIsTheShutterClickInTheExpectedFormat)
{
    const QByteArray wav = readFile(QString::fromLatin1(lv::kCameraSoundResource));
    // A 44-byte header and 31600 bytes of samples, which at 4 bytes per frame make 7900 frames or
    // about 0.36 seconds. The test stops here on another size, because the reads below use fixed
    // offsets.
    ASSERT_EQ(wav.size(), 44 + 31600);
    EXPECT_EQ(wav.left(4), QByteArray("RIFF"));
    // The RIFF size leaves out its own eight bytes of tag and length: 31644 - 8 = 31636.
    EXPECT_EQ(le32(wav, 4), std::uint32_t(wav.size() - 8));
    EXPECT_EQ(wav.mid(8, 8), QByteArray("WAVEfmt "));
    EXPECT_EQ(le32(wav, 16), 16u);     // plain PCM header
    EXPECT_EQ(le16(wav, 20), 1u);      // PCM
    EXPECT_EQ(le16(wav, 22), 2u);      // channels
    EXPECT_EQ(le32(wav, 24), 22050u);  // samples per second
    EXPECT_EQ(le32(wav, 28), 88200u);  // bytes per second
    EXPECT_EQ(le16(wav, 32), 4u);      // bytes per frame
    EXPECT_EQ(le16(wav, 34), 16u);     // bits per sample
    EXPECT_EQ(wav.mid(36, 4), QByteArray("data"));
    EXPECT_EQ(le32(wav, 40), 31600u);

    // A click: loud near the start, silent at the end, never clipped.
    int peak = 0, tail = 0;
    for (int i = 44; i + 1 < wav.size(); i += 2) {
        // Left and right samples alternate, so steps of two bytes measure both channels. The cast
        // restores the sign: 0xFFFF is -1, not 65535.
        const int s = std::abs(static_cast<std::int16_t>(le16(wav, i)));
        peak = std::max(peak, s);
        // The last 4000 bytes are 1000 frames, about 45 milliseconds.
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
    EXPECT_EQ(readFile(committed), readFile(QString::fromLatin1(lv::kCameraSoundResource)));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString made = dir.filePath(QStringLiteral("camara.wav"));
    // The script gets its output path as an argument, so the new file lands in the temporary
    // directory and the committed one is left alone.
    const auto r = lv::test::run(QStringLiteral("python3"), {QStringLiteral(LV_SOURCE_DIR "/scripts/make-camera-sound.py"), made});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(readFile(made), readFile(committed));
}

// Xvfb has no sound card: playing must neither block nor crash, again and again.
TEST(CameraSound, PlaysWithoutAnAudioDevice)
{
    for (int i = 0; i < 3; ++i) {
        lv::PlayCameraSound();
        lv::test::settle(150);
    }
    // Unlike in the loop there is no pause here, so the second call may come while the first sound
    // is still being handled.
    lv::PlayCameraSound();
    lv::PlayCameraSound();
    lv::test::settle(400);
}

} // namespace
