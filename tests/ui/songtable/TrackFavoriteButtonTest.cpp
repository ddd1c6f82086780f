/*
 * Tests the favourite heart for one song. TrackFavoriteState takes a FakeLibrary, turns the
 * track's rating into a heart symbol and label, and flips both as soon as it is toggled while it
 * writes rating 5 or 0 in the background. TrackFavoriteButton puts that state on an icon button,
 * with a spinner and an alert. Each test sets a track, toggles it, then pumps events with
 * settleUntil until saving ends before it checks library.calls. The fake's hold flag keeps a write
 * pending and failWith makes it fail, so the tests can see the saving phase, dropped results and
 * the kept error text.
 */
#include "ui/songtable/TrackFavoriteButton.h"
#include "SongTableTestSupport.h"
#include "TrackListFakes.h"
#include "support/Await.h"
#include "ui/eon/EonIconButton.h"
#include "ui/songtable/TrackFavoriteState.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace kivo {
namespace {

using test::FakeLibrary;
using test::settleUntil;
using test::songTrack;

// What the heart shows: "<symbol> <label>[ saving]".
QString shown(const TrackFavoriteState& state)
{
    // Folds symbol, label and saving flag into one string so a single EXPECT checks all three; for
    // example rating 0 toggled once gives "heart.fill Remove from Favorites saving".
    return state.symbolName() + u' ' + state.label() + (state.isSaving() ? u" saving"_s : u""_s);
}

TEST(TrackFavoriteState, WritesFiveOrZeroFromEachRatingAndShowsItAtOnce)
{
    // Ratings 0 and 3 show an empty heart and write 5, while 4 and 5 show a filled heart and write
    // 0. "during" is the flipped look shown while the write is pending.
    const struct {
        qint64 rating;
        const char* before;
        const char* during;
        const char* write;
    } cases[] = {
        { 0, "heart Add to Favorites", "heart.fill Remove from Favorites saving", "update:S=5" },
        { 3, "heart Add to Favorites", "heart.fill Remove from Favorites saving", "update:S=5" },
        { 4, "heart.fill Remove from Favorites", "heart Add to Favorites saving", "update:S=0" },
        { 5, "heart.fill Remove from Favorites", "heart Add to Favorites saving", "update:S=0" },
    };
    for (const auto& c : cases) {
        // A fresh library per case keeps each case's calls list down to its own write.
        FakeLibrary library;
        library.tracks = { songTrack(u"S"_s, c.rating) };
        TrackFavoriteState state(library);
        state.setTrack(library.tracks[0]);
        EXPECT_EQ(shown(state), QString::fromLatin1(c.before)) << c.rating;
        state.toggle();
        EXPECT_EQ(shown(state), QString::fromLatin1(c.during)) << c.rating;
        state.toggle(); // ignored while saving
        ASSERT_TRUE(settleUntil([&] { return !state.isSaving(); }));
        // Exactly one recorded write shows that the second toggle queued nothing.
        EXPECT_EQ(library.calls, QStringList { QString::fromLatin1(c.write) }) << c.rating;
        // Once the write lands, the flipped look stays and only the saving marker goes.
        EXPECT_EQ(shown(state), QString::fromLatin1(c.during).remove(u" saving"_s)) << c.rating;
    }
}

TEST(TrackFavoriteState, ShowsAndWritesTheLibrarysNewestCopy)
{
    FakeLibrary library;
    Track old = songTrack(u"S"_s, 0);
    Track newer = old;
    newer.rating = 5;
    newer.artist = u"Edited"_s;
    library.tracks = { newer };
    TrackFavoriteState state(library);
    // The state is given a stale copy rated 0, yet it shows the library's copy rated 5.
    state.setTrack(old);
    EXPECT_EQ(state.symbolName(), u"heart.fill"_s);
    state.toggle();
    ASSERT_TRUE(settleUntil([&] { return !state.isSaving(); }));
    // The toggle writes 0 onto the library's newer copy, so the artist edit made there survives.
    EXPECT_EQ(library.tracks[0].rating, 0);
    EXPECT_EQ(library.tracks[0].artist, u"Edited"_s);
}

TEST(TrackFavoriteState, AFailedWriteRestoresTheHeartAndKeepsTheError)
{
    FakeLibrary library;
    library.tracks = { songTrack(u"S"_s, 3) };
    // The error text carries markup, to check that it is kept exactly as given.
    library.failWith = u"The store <b>cannot</b> be written."_s;
    TrackFavoriteState state(library);
    state.setTrack(library.tracks[0]);
    state.toggle();
    ASSERT_TRUE(settleUntil([&] { return !state.isSaving(); }));
    // After the failure, the optimistic filled heart goes back to the empty one that rating 3
    // showed before.
    EXPECT_EQ(shown(state), u"heart Add to Favorites"_s);
    EXPECT_EQ(state.errorMessage(), u"The store <b>cannot</b> be written."_s);
    state.clearError();
    EXPECT_EQ(state.errorMessage(), std::nullopt);
    // With no stored error, alertMessage falls back to a fixed sentence.
    EXPECT_EQ(TrackFavoriteState::alertMessage(std::nullopt),
        u"The library could not save this change."_s);
}

TEST(TrackFavoriteState, AWaitForASongNoLongerShownIsDropped)
{
    FakeLibrary library;
    library.tracks = { songTrack(u"A"_s, 0), songTrack(u"B"_s, 0) };
    library.failWith = u"Refused"_s;
    // hold keeps A's failing write pending while the shown song changes.
    library.hold = true;
    TrackFavoriteState state(library);
    state.setTrack(library.tracks[0]);
    state.toggle();
    state.setTrack(library.tracks[1]);
    // B is shown at once with its own rating, not A's pending flip.
    EXPECT_EQ(shown(state), u"heart Add to Favorites"_s);
    library.hold = false;
    test::processEventsFor(30);
    // A's failure arrives after the switch and leaves no error on B.
    EXPECT_EQ(state.errorMessage(), std::nullopt);

    // And the heart itself may go while its write runs.
    library.hold = true;
    // Destroying the state while its write is held must not crash when the write later ends.
    auto gone = std::make_unique<TrackFavoriteState>(library);
    gone->setTrack(library.tracks[1]);
    gone->toggle();
    gone.reset();
    library.hold = false;
    test::processEventsFor(30);
    // Both the write for A and the write from the destroyed state still reach the library.
    EXPECT_EQ(library.calls.size(), 2);
}

TEST(TrackFavoriteButton, SpinsWhileSavingAndAlertsWithTheTextAsIs)
{
    FakeLibrary library;
    library.tracks = { songTrack(u"S"_s, 0) };
    // The 28 is passed straight to the button constructor. With no track the button is disabled.
    TrackFavoriteButton button(library, 28);
    button.setTrack(std::nullopt);
    EXPECT_FALSE(button.isEnabled());
    button.setTrack(library.tracks[0]);
    EXPECT_TRUE(button.isEnabled());
    EXPECT_EQ(button.button()->toolTip(), u"Add to Favorites"_s);

    library.hold = true;
    library.failWith = u"<img src=x> refused"_s;
    // A click flips the heart, shows the spinner and checks the button before any result arrives.
    button.button()->click();
    EXPECT_EQ(button.button()->symbolName(), u"heart.fill"_s);
    EXPECT_TRUE(button.isSpinnerVisible());
    EXPECT_TRUE(button.button()->isChecked());
    // It keeps the keyboard focus while it saves; a second press waits for the first.
    EXPECT_TRUE(button.isEnabled());
    // A second click during the save adds no write.
    const auto writes = library.calls.size();
    button.button()->click();
    EXPECT_EQ(library.calls.size(), writes);
    library.hold = false;
    // The failure comes only after hold is released, so wait for the alert to appear.
    ASSERT_TRUE(settleUntil([&] { return button.alert() != nullptr; }));
    EXPECT_EQ(button.button()->symbolName(), u"heart"_s);
    EXPECT_FALSE(button.button()->isChecked());
    EXPECT_FALSE(button.isSpinnerVisible());
    EonAlert* alert = button.alert();
    EXPECT_EQ(alert->windowTitle(), u"Favorite Could Not Be Updated"_s);
    EXPECT_EQ(alert->message(), u"<img src=x> refused"_s);
    // Every label in the alert uses plain text, so the markup in the message is shown as typed.
    for (const QLabel* label : alert->findChildren<QLabel*>()) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }
    // Pressing OK clears the error kept in the state.
    alert->button(u"OK"_s)->click();
    EXPECT_EQ(button.state().errorMessage(), std::nullopt);
}

} // namespace
} // namespace kivo
