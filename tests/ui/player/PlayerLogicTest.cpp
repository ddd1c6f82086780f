/*
 * Tests the player's logic without widgets, driving it through the scripted fakes in PlayerFakes.h
 * and reading back what the fakes recorded. The first tests cover pure functions: the press spring
 * and darkening, the waveform bar geometry, and seek fractions. Most later tests use BarFixture's
 * fresh fakes for the bar presenter, the transport state, the volume presenter and QueueListModel.
 * The presenters act through the fakes, and the tests check the fakes' recorded calls, plays and
 * waveform runs. toldOf turns the signals one queue change emits into a short string, so a test
 * can compare a whole signal sequence with one expectation.
 */
#include "PlayerFakes.h"
#include "ui/player/PlayerBarPresenter.h"
#include "ui/player/PlayerPressStyle.h"
#include "ui/player/PlayerTransportState.h"
#include "ui/player/PlayerVolumePresenter.h"
#include "ui/player/QueueListModel.h"
#include "ui/player/WaveformSeekGeometry.h"

#include "support/ModelChecks.h"
#include <QImage>
#include <gtest/gtest.h>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace kivo::test {
namespace {

namespace ws = waveformseek;
// Infinity and NaN stand for unusable widths, durations and peaks, which the geometry must reject
// or treat as zero.
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(PlayerPressStyle, SpringSettlesOnThePressAndDarkensByCoverage)
{
    const QEasingCurve spring = PlayerPressStyle::springCurve();
    EXPECT_DOUBLE_EQ(spring.valueForProgress(0), 0);
    EXPECT_DOUBLE_EQ(spring.valueForProgress(1), 1);
    double highest = 0;
    for (int i = 0; i <= 100; ++i) {
        // Samples the curve at 101 evenly spaced points to find its highest value, the overshoot
        // peak.
        highest = std::max(highest, spring.valueForProgress(i / 100.0));
    }
    // Damped below critical: a small overshoot, then it settles.
    EXPECT_GT(highest, 1.0);
    EXPECT_LT(highest, 1.1);
    // Close to the end the curve must already sit within 0.002 of rest, so the overshoot has died
    // away.
    EXPECT_NEAR(spring.valueForProgress(0.99), 1.0, 0.002);
    // Full press progress shrinks the control to 93% of its size.
    EXPECT_DOUBLE_EQ(PlayerPressStyle::scale(1), 0.93);

    // Premultiplied: a half-covered pixel darkens by half as much.
    QImage layer(3, 1, QImage::Format_ARGB32_Premultiplied);
    // Writing through scanLine sets the premultiplied words as given, so each test pixel is
    // exactly the value written.
    auto* pixels = reinterpret_cast<QRgb*>(layer.scanLine(0));
    pixels[0] = qRgba(255, 255, 255, 255);
    pixels[1] = qRgba(100, 100, 100, 128);
    pixels[2] = qRgba(0, 0, 0, 0);
    // At full alpha each channel drops by 20 (255 to 235). At alpha 128 it drops by about
    // 20·128/255, which gives 100 to 90. A fully transparent pixel is left alone.
    PlayerPressStyle::darken(layer, PlayerPressStyle::pressedDarkening);
    EXPECT_EQ(pixels[0], qRgba(235, 235, 235, 255));
    EXPECT_EQ(pixels[1], qRgba(90, 90, 90, 128));
    EXPECT_EQ(pixels[2], qRgba(0, 0, 0, 0));
}

TEST(WaveformSeekGeometry, BarsFollowCanvasWidthAndPeaks)
{
    // 360 equal peaks, more than a 600-wide canvas has room for at a 3-pixel pitch.
    const QList<float> peaks360(360, 0.5f);
    struct Case {
        QList<float> peaks;
        double width;
        qsizetype count;
        double barWidth;
        qsizetype lastSample;
    };
    for (const Case& c : {
             // Traced: 600/3 gives 200 bars, each 0.56 of the 3.0 pitch (1.68). At 1200 the count
             // stops at the 360 peaks, so the pitch is 3.333. Two peaks on 800 would give 224-wide
             // bars, which are capped at 2.4. Empty peaks fall back to the 96 placeholder peaks.
             Case { peaks360, 600, 200, 1.68, 359 },
             Case { peaks360, 1200, 360, 3.3333 * 0.56, 359 },
             Case { peaks360, 2, 1, 1.12, 0 }, // n = 0 still draws one bar
             Case { { 0.2f, 0.9f }, 800, 2, 2.4, 1 },
             Case { {}, 600, 96, 2.4, 95 }, // the placeholder
         }) {
        // Arguments are peaks, canvas width, canvas height 20 and played fraction 0.
        const QList<ws::Bar> bars = ws::bars(c.peaks, c.width, 20, 0);
        ASSERT_EQ(bars.size(), c.count) << c.width;
        EXPECT_NEAR(bars[0].rect.width(), c.barWidth, 0.01) << c.width;
        EXPECT_EQ(bars.last().sampleIndex, c.lastSample) << c.width;
    }
    const QList<ws::Bar> bars = ws::bars(peaks360, 600, 20, 0);
    // Bar i reads sample i/(count−1)·(peaks−1), truncated. For bar 100 of 200 that is 100/199·359
    // ≈ 180.4, so sample 180. The last bar always reads the last sample.
    EXPECT_EQ(bars[100].sampleIndex, qsizetype(100.0 / 199 * 359));
    EXPECT_NEAR(bars[1].rect.left() - bars[0].rect.left(), 3.0, 1e-9);
    // The played flag comes from the fraction passed in. At 0 only the first bar counts as played.
    EXPECT_TRUE(bars[0].played); // fraction 0 tints the first bar only
    EXPECT_FALSE(bars[1].played);
    // Two bars sit at positions 0 and 1.
    EXPECT_EQ(ws::bars({ 0.2f, 0.9f }, 800, 20, 0)[1].position, 1.0);
}

TEST(WaveformSeekGeometry, HeightsPlaceholderAndUnusableInput)
{
    // Height 40 and fraction 1. A peak of 0 keeps a floor of 8% of the 82% drawable height
    // (2.624). A peak of 1.5 is clamped to full (32.8). NaN is treated like 0.
    const QList<ws::Bar> bars = ws::bars({ 0.0f, 1.5f, float(nan) }, 900, 40, 1);
    EXPECT_NEAR(bars[0].rect.height(), 40 * 0.08 * 0.82, 1e-6);
    EXPECT_NEAR(bars[1].rect.height(), 40 * 0.82, 1e-6);
    EXPECT_NEAR(bars[2].rect.height(), 40 * 0.08 * 0.82, 1e-6); // a non-finite peak is silence
    // 20 · 0.82 gives 16.4 for a full peak.
    EXPECT_NEAR(ws::bars({ 1.0f }, 9, 20, 0)[0].rect.height(), 16.4, 1e-6);
    // On a 1-pixel canvas the computed 0.0656 is raised to a 2-pixel minimum bar.
    EXPECT_NEAR(ws::bars({ 0.0f }, 9, 1, 0)[0].rect.height(), 2.0, 1e-9);
    EXPECT_NEAR(ws::placeholderPeaks()[0], 0.12f, 1e-6);
    // Placeholder peak i is |sin(0.38·i)|·0.18 + 0.12, so peak 0 is exactly 0.12.
    EXPECT_NEAR(ws::placeholderPeaks()[4], std::abs(std::sin(0.38 * 4)) * 0.18 + 0.12, 1e-6);
    EXPECT_EQ(ws::placeholderPeaks().size(), 96);
    // Widths that are infinite, NaN, zero or negative produce no bars at all, not one bar.
    for (const double width : { inf, nan, 0.0, -5.0 }) {
        EXPECT_TRUE(ws::bars({ 0.5f }, width, 20, 0).isEmpty()) << width;
    }
}

TEST(WaveformSeekGeometry, SeekFractionsFromPressDragRelease)
{
    // The fraction is x/width clamped to [0, 1]. Here 50/200 gives 0.25. A NaN x, zero width or
    // infinite width gives 0.
    EXPECT_EQ(ws::seekFraction(50, 200), 0.25);
    EXPECT_EQ(ws::seekFraction(-10, 200), 0);
    EXPECT_EQ(ws::seekFraction(300, 200), 1);
    EXPECT_EQ(ws::seekFraction(nan, 200), 0);
    EXPECT_EQ(ws::seekFraction(10, 0), 0);
    EXPECT_EQ(ws::seekFraction(10, inf), 0);

    // press, drag and release each return the seconds to seek (fraction times duration). While a
    // scrub is active, displayedFraction shows the scrub position instead of the playback fraction
    // passed in.
    ws::Scrub scrub;
    EXPECT_EQ(scrub.press(100, 200, 200), 100);
    EXPECT_EQ(scrub.scrubProgress(), 0.5);
    EXPECT_EQ(scrub.displayedFraction(0.1), 0.5);
    // x = 500 on a 200-wide bar clamps to fraction 1, so the full 200 seconds.
    EXPECT_EQ(scrub.drag(500, 200, 200), 200);
    // Release still reports the seek and then ends the scrub, so the displayed fraction goes back
    // to the playback value.
    EXPECT_EQ(scrub.release(100, 200, 200), 100);
    EXPECT_FALSE(scrub.scrubProgress());
    EXPECT_EQ(scrub.displayedFraction(0.1), 0.1);
    EXPECT_EQ(scrub.press(100, 200, nan), 0); // no usable duration sends 0

    // A step moves 100 s to 105 s on this 200 s track and is clamped at both ends: 3 s down gives
    // 0, and 198 s up gives 200.
    EXPECT_EQ(ws::accessibilityStep(-1, 3.0 / 200, 200), 0);
    EXPECT_EQ(ws::accessibilityStep(+1, 198.0 / 200, 200), 200);
    EXPECT_EQ(ws::accessibilityStep(+1, 0.5, 200), 105);
    // At fraction 0 the playhead sits 4 pixels in. At fraction 1 the bubble offset stops at 250 of
    // 300, not 300.
    EXPECT_EQ(ws::playheadOffset(0, 300), 4);
    EXPECT_EQ(ws::bubbleOffset(0, 300), 0);
    EXPECT_EQ(ws::bubbleOffset(1, 300), 250);
}

// Shared fakes for presenter tests. gtest builds a fresh fixture for each TEST_F, so recorded
// calls never carry across tests.
struct BarFixture : ::testing::Test {
    ScriptedAudioEngine audio;
    ScriptedQueueEngine queue;
    ScriptedLibraryEngine library;
    FakeWaveformGenerator waveforms;
};

TEST_F(BarFixture, LayoutRulesAndDisplayedCopy)
{
    // The left block is 22% of the bar width, clamped to [220, 290]. 900 gives 198, raised to 220.
    // 1100 gives 242. 1400 gives 308, lowered to 290.
    EXPECT_EQ(PlayerBarPresenter::leftBlockWidth(900), 220);
    EXPECT_NEAR(PlayerBarPresenter::leftBlockWidth(1100), 242, 1e-9);
    EXPECT_EQ(PlayerBarPresenter::leftBlockWidth(1400), 290);
    // The volume control appears from a width of 1020 upward.
    EXPECT_FALSE(PlayerBarPresenter::showsVolume(1019));
    EXPECT_TRUE(PlayerBarPresenter::showsVolume(1020));

    PlayerBarPresenter bar(audio, queue, library, waveforms);
    Track played = song(u"Old title"_s, 180);
    Track edited = played;
    edited.title = u"New title"_s;
    // edited is a copy of played, so the library copy is found by identity and its newer title
    // wins. With the library empty, the played track is shown as it was stored.
    library.tracks = { song(u"Other"_s), edited };
    EXPECT_EQ(bar.displayTrack(played).title, u"New title");
    library.tracks.clear();
    EXPECT_EQ(bar.displayTrack(played).title, u"Old title");

    // The larger of the engine's duration and the stored duration is shown. Engine 170 vs stored
    // 180 gives 180, engine 190 gives 190, and both 0 gives 0.
    audio.engineDuration = 170; // the stored duration is longer: it wins
    EXPECT_EQ(bar.displayDuration(played), 180);
    audio.engineDuration = 190;
    EXPECT_EQ(bar.displayDuration(played), 190);
    audio.engineDuration = 0;
    played.duration = 0;
    EXPECT_EQ(bar.displayDuration(played), 0);
    // Seeking goes straight to the audio engine, which records it as "seek:12.5".
    bar.seek(12.5);
    EXPECT_EQ(audio.calls, QStringList { u"seek:12.5"_s });
}

TEST_F(BarFixture, PlaybackErrorWinsAndDismissClearsBoth)
{
    PlayerBarPresenter bar(audio, queue, library, waveforms);
    // With no errors there is no message. A persistence error shows its text, and a playback error
    // takes precedence over it.
    EXPECT_FALSE(bar.issueMessage());
    queue.persistenceError = std::make_exception_ptr(std::runtime_error("Disk full"));
    EXPECT_EQ(bar.issueMessage(), u"Disk full"_s);
    queue.playbackError = std::make_exception_ptr(AudioPlaybackError::audioEngineUnavailable());
    EXPECT_EQ(bar.issueMessage(), AudioPlaybackError::audioEngineUnavailable().errorDescription());
    // A single dismiss clears both errors, not only the one shown.
    bar.dismissIssue();
    EXPECT_FALSE(bar.issueMessage());

    // Queue visibility starts hidden and flips on each toggle.
    EXPECT_FALSE(bar.isQueueVisible());
    bar.toggleQueue();
    EXPECT_TRUE(bar.isQueueVisible());
}

TEST_F(BarFixture, OnlyTheNewestWaveformRunChangesTheBar)
{
    const Track first = song(u"First"_s);
    const Track second = song(u"Second"_s);
    PlayerBarPresenter bar(audio, queue, library, waveforms);
    EXPECT_FALSE(bar.isWaveformLoading());

    // A new current song starts one waveform run and marks the bar as loading. Setting the same
    // song again starts none.
    audio.setCurrent(first);
    EXPECT_TRUE(bar.isWaveformLoading());
    audio.setCurrent(first); // same song: no new run
    ASSERT_EQ(waveforms.runs.size(), 1);
    audio.setCurrent(second);
    ASSERT_EQ(waveforms.runs.size(), 2);

    // The first song's run finishing late, or failing, changes nothing.
    waveforms.finish(0, { 0.9f });
    EXPECT_TRUE(bar.waveformPeaks().isEmpty());
    EXPECT_TRUE(bar.isWaveformLoading());
    waveforms.finish(1, { 0.3f, 0.4f });
    EXPECT_EQ(bar.waveformPeaks(), (QList<float> { 0.3f, 0.4f }));
    EXPECT_FALSE(bar.isWaveformLoading());

    audio.setCurrent(first);
    audio.setCurrent(second);
    // Runs 2 and 3 come from switching first then second again. The failure of stale run 2 leaves
    // loading on.
    waveforms.finish(2, {}, true);
    EXPECT_TRUE(bar.isWaveformLoading());
    waveforms.finish(3, {}, true); // the current song's own failure empties
    EXPECT_TRUE(bar.waveformPeaks().isEmpty());
    EXPECT_FALSE(bar.isWaveformLoading());

    // With no current song nothing is loading.
    audio.setCurrent(std::nullopt);
    EXPECT_FALSE(bar.isWaveformLoading());
}

TEST_F(BarFixture, TransportStatesCyclesAndActions)
{
    struct Case {
        PlaybackState state;
        bool hasSong;
        bool prev, playPause, buffering;
        QString symbol, text;
    };
    for (const Case& c : {
             // Buffering keeps the song but disables play/pause and raises isBuffering. Stopped
             // with no song disables previous and play/pause. Only playing shows the pause symbol.
             Case { PlaybackState::playing, true, true, true, false, u"pause.fill"_s, u"Pause"_s },
             Case { PlaybackState::paused, true, true, true, false, u"play.fill"_s, u"Play"_s },
             Case { PlaybackState::buffering, true, true, false, true, u"play.fill"_s, u"Play"_s },
             Case { PlaybackState::stopped, false, false, false, false, u"play.fill"_s, u"Play"_s },
         }) {
        audio.state = c.state;
        audio.current = c.hasSong ? std::optional(song(u"A"_s)) : std::nullopt;
        const auto s = PlayerTransportState::read(audio, queue);
        EXPECT_EQ(s.previousEnabled, c.prev) << int(c.state);
        EXPECT_EQ(s.playPauseEnabled, c.playPause) << int(c.state);
        EXPECT_EQ(s.isBuffering, c.buffering) << int(c.state);
        EXPECT_EQ(s.playPauseSymbol, c.symbol) << int(c.state);
        EXPECT_EQ(s.playPauseText, c.text) << int(c.state);
    }
    // Next follows the queue engine: something upcoming, or a current song under repeat.
    queue.current = song(u"Last"_s);
    // With only a current song and repeat off there is nothing next. Repeat One enables next, and
    // so do upcoming songs even with no current song.
    EXPECT_FALSE(PlayerTransportState::read(audio, queue).nextEnabled);
    queue.repeat = RepeatMode::track;
    EXPECT_TRUE(PlayerTransportState::read(audio, queue).nextEnabled);
    queue.repeat = RepeatMode::off;
    queue.current.reset();
    queue.upcomingList = { song(u"B"_s) };
    EXPECT_TRUE(PlayerTransportState::read(audio, queue).nextEnabled);

    QStringList repeatTexts;
    // Repeat was set to off just above, so three cycles run All, One, then back to Off. The symbol
    // changes only for One.
    for (int i = 0; i < 3; ++i) {
        PlayerTransportState::cycleRepeat(queue);
        const auto s = PlayerTransportState::read(audio, queue);
        repeatTexts << s.repeatSymbol + u" | "_s + s.repeatLabel + u" | "_s + s.repeatHelp;
    }
    EXPECT_EQ(repeatTexts,
        (QStringList { u"repeat | Repeat All | Repeat All \u2014 click for Repeat One"_s,
            u"repeat.1 | Repeat One | Repeat One \u2014 click to turn repeat off"_s,
            u"repeat | Repeat Off | Repeat Off \u2014 click for Repeat All"_s }));

    // Any shuffle mode that is on (smart here) turns off on toggle, and from off the toggle picks
    // standard.
    queue.shuffle = ShuffleMode::smart;
    EXPECT_EQ(PlayerTransportState::read(audio, queue).shuffleHelp, u"Turn shuffle off");
    PlayerTransportState::toggleShuffle(queue);
    EXPECT_EQ(queue.shuffle, ShuffleMode::off);
    PlayerTransportState::toggleShuffle(queue);
    EXPECT_EQ(queue.shuffle, ShuffleMode::standard);

    audio.calls.clear();
    // Only playing pauses. Paused, stopped and failed all resume.
    for (const PlaybackState state : { PlaybackState::playing, PlaybackState::paused,
             PlaybackState::stopped, PlaybackState::failed }) {
        audio.state = state;
        PlayerTransportState::playPause(audio);
    }
    EXPECT_EQ(audio.calls, (QStringList { u"pause"_s, u"resume"_s, u"resume"_s, u"resume"_s }));
}

TEST_F(BarFixture, VolumeMuteSymbolsAndOneSavePerFinishedChange)
{
    using V = PlayerVolumePresenter;
    struct Case {
        float volume;
        const char16_t* symbol;
    };
    for (const Case& c : { Case { 0.0f, u"speaker.slash.fill" },
             Case { 0.001f, u"speaker.slash.fill" }, Case { 0.3f, u"speaker.wave.1.fill" },
             Case { 0.4f, u"speaker.wave.2.fill" }, Case { 0.75f, u"speaker.wave.3.fill" } }) {
        // 0.001 still counts as muted. The wave symbol grows with volume between 0.3 and 0.75.
        EXPECT_EQ(V::symbolName(c.volume), QString::fromUtf16(c.symbol)) << c.volume;
    }
    EXPECT_EQ(V::muteLabel(0.001f), u"Unmute");
    EXPECT_EQ(V::muteLabel(0.5f), u"Mute");

    // Muting remembers the last audible volume (0.5) and sets 0, and unmuting restores it.
    V volume(audio, queue);
    audio.engineVolume = 0.5f;
    volume.toggleMute();
    EXPECT_EQ(audio.engineVolume, 0);
    EXPECT_EQ(volume.lastAudibleVolume(), 0.5f);
    volume.toggleMute();
    EXPECT_EQ(audio.engineVolume, 0.5f);
    // From 0.1 the unmute restores 0.25 rather than 0.1, a floor for quiet volumes. Four toggles
    // give four saves.
    audio.engineVolume = 0.1f;
    volume.toggleMute();
    volume.toggleMute();
    EXPECT_EQ(audio.engineVolume, 0.25f); // the unmute floor
    EXPECT_EQ(queue.calls.size(), 4); // each mute and unmute saves once

    queue.calls.clear();
    // During a slider drag the volume changes but nothing is saved. 0.005 is too quiet to replace
    // the last audible 0.02.
    volume.sliderEditingChanged(true);
    volume.sliderChanged(0.02);
    volume.sliderChanged(0.005);
    EXPECT_EQ(volume.lastAudibleVolume(), 0.02f);
    EXPECT_TRUE(queue.calls.isEmpty());
    // The drag's end saves exactly once.
    volume.sliderEditingChanged(false);
    EXPECT_EQ(queue.calls.size(), 1);
    volume.sliderChanged(0.6); // a wheel or key step has no drag end: it saves itself
    EXPECT_EQ(queue.calls.size(), 2);
    EXPECT_EQ(audio.engineVolume, 0.6f);
}

TEST_F(BarFixture, QueueRowsAreMovedAndRemovedByPosition)
{
    // Rows run NOW PLAYING (row 0), UPCOMING (rows 1–5), then HISTORY (row 6). Row 3 is the second
    // A.
    const Track a = song(u"A"_s), b = song(u"B"_s), c = song(u"C"_s), d = song(u"D"_s),
                e = song(u"E"_s), h = song(u"H"_s);
    queue.current = song(u"Now"_s);
    queue.upcomingList = { a, b, a, c, d }; // A is listed twice
    queue.historyList = { h };
    QueueListModel model(queue);
    const auto tester = test::checkModel(&model);
    // Songs only, so a screen reader counts the songs; a section's first row
    // carries its title.
    QStringList rows;
    // SectionTitleRole is empty except on each section's first row, so each title is prefixed only
    // there.
    for (int row = 0; row < model.rowCount(); ++row) {
        const QString title = model.index(row).data(QueueListModel::SectionTitleRole).toString();
        rows << (title.isEmpty() ? QString() : title + u": "_s)
                + model.index(row).data().toString();
    }
    EXPECT_EQ(rows.join(u','), u"NOW PLAYING: Now,UPCOMING: A,B,A,C,D,HISTORY: H");
    EXPECT_EQ(model.index(0).data(QueueListModel::ArtistRole).toString(), u"Unknown Artist");

    // Row 0 adds no call. Row 3 and row 6 each record "playNow@0", the first with the whole
    // upcoming list and the second with only H.
    model.tap(0); // the NOW PLAYING row does nothing
    model.tap(3); // the second A starts from the first occurrence
    model.tap(6); // a history song not upcoming plays alone
    EXPECT_EQ(queue.calls, (QStringList { u"playNow@0"_s, u"playNow@0"_s }));
    ASSERT_EQ(queue.plays.size(), 2);
    EXPECT_EQ(joinedTitles(queue.plays[0].first), u"A B A C D");
    EXPECT_EQ(joinedTitles(queue.plays[1].first), u"H");

    queue.calls.clear();
    // The destination is an insertion point before a row. 5 is past the last upcoming song, so the
    // queue is told to move 0 to index 4 in one call.
    model.moveUpcoming({ 0 }, 5); // a drag to the end is one move, not one per row passed
    EXPECT_EQ(queue.calls, QStringList { u"move 0 4"_s });
    queue.upcomingList = { a, b, a, c, d };
    // Moving A before index 3 puts it just ahead of C, giving B A A C D.
    model.moveUpcoming({ 0 }, 3);
    EXPECT_EQ(queue.upcomingTitles(), u"B A A C D");
    queue.upcomingList = { a, b, a, c, d };
    model.moveUpcoming({ 4 }, 0);
    EXPECT_EQ(queue.upcomingTitles(), u"D A B A C");
    // Several rows land together before the destination, in their order.
    queue.upcomingList = { a, b, c, d, e };
    // A and C keep their order and land before E, the row originally at 4.
    model.moveUpcoming({ 0, 2 }, 4);
    EXPECT_EQ(queue.upcomingTitles(), u"B D A C E");
    queue.upcomingList = { a, b, c, d, e };
    model.moveUpcoming({ 1, 4 }, 0);
    EXPECT_EQ(queue.upcomingTitles(), u"B E A C D");

    queue.upcomingList = { a, b, a, c, d };
    queue.calls.clear();
    // Removal goes from the highest index down, so index 1 still names B after index 3 (C) is
    // gone.
    model.removeUpcoming({ 1, 3 });
    EXPECT_EQ(queue.calls, (QStringList { u"remove 3"_s, u"remove 1"_s }));
    EXPECT_EQ(queue.upcomingTitles(), u"A A D");

    // Clearing every list must leave no rows, not even a section title.
    queue.current.reset();
    queue.upcomingList.clear();
    queue.historyList.clear();
    queue.publishLists();
    EXPECT_TRUE(model.isEmpty());
}

// What a view is told, one entry per signal: "+3" rows inserted at 3,
// "-1..2" removed, "3>5" moved to before 5, "~0" changed (roles ignored for
// the rows-wide notice of places).
QString toldOf(QueueListModel& model, std::function<void()> change)
{
    QStringList told;
    // The connections use context as their receiver, and destroying it on return disconnects them,
    // so later changes never write into the finished told list.
    QObject context;
    // A single row prints as one number, a span as "first..last".
    const auto range = [](int first, int last) {
        return first == last ? QString::number(first) : u"%1..%2"_s.arg(first).arg(last);
    };
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &context,
        [&](const QModelIndex&, int first, int last) { told << u"+"_s + range(first, last); });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &context,
        [&](const QModelIndex&, int first, int last) { told << u"-"_s + range(first, last); });
    QObject::connect(&model, &QAbstractItemModel::rowsMoved, &context,
        [&](const QModelIndex&, int first, int, const QModelIndex&, int to) {
            told << u"%1>%2"_s.arg(first).arg(to);
        });
    QObject::connect(&model, &QAbstractItemModel::dataChanged, &context,
        [&](const QModelIndex& first, const QModelIndex& last, const QList<int>& roles) {
            // An empty role list means every role changed and is logged. A notice that names
            // SectionTitleRole is left out.
            if (roles.isEmpty() || !roles.contains(QueueListModel::SectionTitleRole)) {
                told << u"~"_s + range(first.row(), last.row());
            }
        });
    QObject::connect(
        &model, &QAbstractItemModel::modelReset, &context, [&] { told << u"reset"_s; });
    // The signals arrive through direct connections during this call, so told is complete when it
    // returns.
    change();
    return told.join(u' ');
}

TEST_F(BarFixture, QueueRowsFollowEachChangeOfTheQueueAndKeepTheirPlace)
{
    const Track a = song(u"A"_s), b = song(u"B"_s), c = song(u"C"_s), d = song(u"D"_s),
                h = song(u"H"_s);
    queue.current = song(u"Now"_s);
    queue.upcomingList = { a, b, a, c }; // A is listed twice
    queue.historyList = { h };
    QueueListModel model(queue);
    // Rows start as Now, A, B, A, C, H. Index 4 is C, tracked through each change.
    const auto tester = test::checkModel(&model);
    const auto rows = [&] {
        QStringList titles;
        for (int row = 0; row < model.rowCount(); ++row) {
            titles << model.index(row).data().toString();
        }
        return titles.join(u' ');
    };
    const auto publish = [&] { return toldOf(model, [&] { queue.publishLists(); }); };
    QPersistentModelIndex kept = model.index(4); // C

    // A song change: the playing row takes the next song, which leaves
    // UPCOMING, and the song played joins HISTORY at its end.
    queue.historyList.append(*queue.current);
    // The model sees the whole change only on the publishLists call below.
    queue.current = queue.upcomingList.takeFirst();
    // Row 0 now shows A. The first upcoming row (that A) is removed, and Now is inserted at row 5,
    // the end of HISTORY. C moves from row 4 to row 3.
    EXPECT_EQ(publish(), u"~0 -1 +5"_s);
    EXPECT_EQ(rows(), u"A B A C H Now"_s);
    EXPECT_EQ(kept.row(), 3);
    // Row 1 is B, the first of three upcoming songs.
    EXPECT_EQ(model.index(1).data(Qt::AccessibleDescriptionRole).toString(), u"Upcoming, 1 of 3"_s);

    // A move is one row moved, the row of the song, not of its id's twin.
    queue.upcomingList = { a, c, b };
    // From B A C to A C B: B at row 1 moves to before row 4, past C. The twin A stays put, and C
    // moves up to row 2.
    EXPECT_EQ(publish(), u"1>4"_s);
    EXPECT_EQ(kept.row(), 2);
    queue.upcomingList = { b, a, c };
    EXPECT_EQ(publish(), u"3>1"_s);
    EXPECT_EQ(kept.row(), 3);

    // Songs put in come where they stay; entries taken out here and there
    // (every entry of one song) go a run at a time, last first.
    queue.upcomingList = { b, a, c, d, a };
    // D and the second A are appended at rows 4 and 5. Rows already there don't move.
    EXPECT_EQ(publish(), u"+4..5"_s);
    queue.upcomingList = { b, c, d };
    // Both A entries, at rows 5 and 2, go separately, highest first, so row 2 still names the
    // earlier A.
    EXPECT_EQ(publish(), u"-5 -2"_s);
    EXPECT_EQ(kept.row(), 2);
    queue.upcomingList = { d, b, c, a, d };
    // From B C D: D is inserted at row 1, then A at row 4, giving D B C A D.
    EXPECT_EQ(publish(), u"+1 +4"_s);
    EXPECT_EQ(rows(), u"A D B C A D H Now"_s);
    queue.upcomingList = { c, a };
    // Removing row 5 first leaves rows 1..2 (D and B) unchanged for the second removal, so C ends
    // at row 1.
    EXPECT_EQ(publish(), u"-5 -1..2"_s);
    EXPECT_EQ(kept.row(), 1);

    // Anything else reads the rows between the common ends anew; a queue
    // emptied removes them; nothing is reset.
    queue.upcomingList = { b, a, c };
    // C A to B A C is neither a move, an insertion nor a removal: rows 1..2 are reread in place
    // and row 3 inserted.
    EXPECT_EQ(publish(), u"~1..2 +3"_s);
    EXPECT_EQ(rows(), u"A B A C H Now"_s);
    queue.current.reset();
    queue.upcomingList.clear();
    queue.historyList.clear();
    // Each section is removed from the top of what remains: row 0 (the playing song), then the
    // three upcoming rows, then the two history rows.
    EXPECT_EQ(publish(), u"-0 -0..2 -0..1"_s);
    EXPECT_TRUE(model.isEmpty());
}

} // namespace
} // namespace kivo::test
