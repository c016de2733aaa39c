/*
 * Feeds touch and key events to an InputState and reads back what a game would see in each frame.
 * BeginFrame comes first and ages the state: a new touch becomes stationary, an ended one is
 * dropped and the back key is cleared. Apply then adds the events of that frame. Finger 0 drives
 * the primary pointer queries.
 */
#include <gtest/gtest.h>

#include "platform/input.h"

namespace {

using engine::InputEvent;
using engine::InputState;
using engine::TouchPhase;

// The event's kind is left at its default, which the tests rely on being a touch.
InputEvent TouchEvent(int finger, TouchPhase phase, float x = 0, float y = 0) {
  InputEvent e;
  e.touch = {finger, {x, y}, phase};
  return e;
}

TEST(InputState, APressHeldMovedAndReleasedAcrossFrames) {
  InputState in;
  in.BeginFrame();
  in.Apply(TouchEvent(0, TouchPhase::Began, 10, 20));
  ASSERT_EQ(in.touches().size(), 1u);
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::Began);
  EXPECT_TRUE(in.primaryDown());
  EXPECT_TRUE(in.primaryHeld());

  in.BeginFrame();  // no event: the finger is still down
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::Stationary);
  EXPECT_FALSE(in.primaryDown());
  EXPECT_TRUE(in.primaryHeld());

  in.BeginFrame();
  in.Apply(TouchEvent(0, TouchPhase::Moved, 30, 40));
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::Moved);
  EXPECT_EQ(in.primaryPosition(), (math::Vector2{30, 40}));

  in.BeginFrame();
  // An ended touch stays listed until the next BeginFrame, so the release can be read for one
  // frame although the pointer no longer counts as held.
  in.Apply(TouchEvent(0, TouchPhase::Ended, 30, 40));
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::Ended);
  EXPECT_TRUE(in.primaryUp());
  EXPECT_FALSE(in.primaryHeld());

  in.BeginFrame();
  EXPECT_TRUE(in.touches().empty());
}

// Both events land in one frame. If the move replaced the phase, code looking for Began would miss
// the press, so just the position is updated.
TEST(InputState, ATouchThatBeganThisFrameStillReadsBeganAfterAMove) {
  InputState in;
  in.BeginFrame();
  in.Apply(TouchEvent(1, TouchPhase::Began, 1, 1));
  in.Apply(TouchEvent(1, TouchPhase::Moved, 5, 5));
  ASSERT_EQ(in.touches().size(), 1u);
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::Began);
  EXPECT_EQ(in.touches()[0].position, (math::Vector2{5, 5}));
  EXPECT_FALSE(in.primaryDown()) << "finger 1 is not the primary pointer";
}

TEST(InputState, StrayEventsAreHandledSafely) {
  InputState in;
  in.BeginFrame();
  in.Apply(TouchEvent(3, TouchPhase::Ended));  // never went down
  EXPECT_TRUE(in.touches().empty());
  in.Apply(TouchEvent(4, TouchPhase::Moved, 2, 2));  // first seen moving: it begins
  ASSERT_EQ(in.touches().size(), 1u);
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::Began);
  InputEvent back;
  back.kind = InputEvent::Kind::BackKey;
  in.Apply(back);
  EXPECT_TRUE(in.backKeyDown());
  // The key press lasts a single frame and needs no release event.
  in.BeginFrame();
  EXPECT_FALSE(in.backKeyDown());
}

}  // namespace
