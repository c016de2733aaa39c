// The stage select screen: 100 stage buttons on ten pages in a horizontal paging view.
// Stages up to clearStage can be pressed, the rest are dimmed and take no press; a tap on
// one shakes it and says which stage opens the way ("Clear stage 12 first"). Cleared
// stages carry a check and the stars of their best clear (children the screen adds to each
// button: "Cleared", "Stars"); a marker sits
// on the best stage, dots show the page, the arrows show only where there is a page to
// go to, and the view always comes to rest exactly on a page through a short eased snap.
// Every page has its own full-screen background, which fades and lifts its decoration in
// while the view approaches that page.
//
// The view is the panel: buttons on their way out of it fade to nothing at its edge, so
// none is seen outside it. Panel, view, arrows and dots shrink together on a window too
// narrow for them (4:3, 5:4, a phone held upright), so the arrows stay on the screen.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"

class CustomButton;

class SelectStageUI : public engine::Behaviour {
 public:
  // Scene fields. t_Content has one child per page; each page's first ten children are its
  // stage buttons in stage order, each with its Text label as child 0.
  engine::Ref<engine::Transform> t_Content;
  engine::Ref<ui::Button> Btn_Back;
  engine::Ref<ui::Button> Btn_Prev;
  engine::Ref<ui::Button> Btn_Next;
  engine::Ref<engine::GameObject> g_BestStage;
  engine::Ref<ui::ScrollView> mScrollRect;
  std::vector<engine::Ref<ui::Image>> i_Paging;
  // One per page; child 0 is the tint layer (Image), child 1 the decoration (RectTransform)
  // that sinks out of view while its page is left.
  std::vector<engine::Ref<ui::Image>> img_BGImage;

  // Relocks the buttons for clearStage, moves the marker and jumps to the page of nowStage.
  // Runs on every activation.
  void Refresh();
  // Shows the background of page `bg` at rest (the last one for a page beyond them). The
  // title calls it before this screen was ever opened; that is allowed.
  void SetPage(int bg);

  int currentPage() const { return page; }
  bool autoScrolling() const { return b_AutoScroll; }
  // How much the panel and what goes with it are shrunk to fit the window, 1 when it fits.
  float fitScale() const { return fitScale_; }
  // What the locked-stage notice says while it shows, else empty.
  std::string lockedNotice() const;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void Describe(engine::Fields& f) override;

 private:
  static constexpr int kButtonsPerPage = 10;

  void ViewPaging();
  // The marker onto the button of the best stage, for the screen as it is now.
  void PlaceBestStage(int clearStage);
  void ReleaseHandling();
  void CrossFadeBackgrounds();
  void NearestPage();
  engine::Routine AutoScroll();
  void StartAutoScroll();
  void PrevPage();
  void NextPage();
  void Click_StageSel(CustomButton* cb);
  void AddClearedMark(CustomButton& button);
  // Three stars under a cleared button's number, lit for its best clear ("Stars").
  void AddStarRow(CustomButton& button);
  static void ShowStars(engine::Transform& row, int stars);
  void Out();
  void FitToWindow();
  // Each button's graphics at alpha 0 where the button reaches the view's edge, at their
  // own alpha a little way inside it.
  void FadeAtTheEdges();
  void SetShown(std::size_t button, float shown);
  // A tap (down and up in one place) on a locked button: its feedback.
  void LockedTaps();
  int LockedButtonAt(engine::Vector2 screen) const;
  engine::Routine Shake(int button);
  void EndShake();
  void MakeLockedNotice();
  engine::Routine ShowLockedNotice(int stage);
  // Background i with no tint and its decoration out of view.
  void HideBackground(std::size_t i);
  void SetTint(std::size_t i, float alpha);
  void SetDecorationY(std::size_t i, float y);
  float RestPosition(int p) const { return static_cast<float>(p) / (pageNum - 1); }

  std::vector<engine::Ref<CustomButton>> Btn_StageNum;
  int page = 0;
  float pageNum = 10;
  float autoScrollTime = 0.2f;
  // Filled by the first refresh, whoever triggers it; empty optional until then.
  std::optional<std::vector<engine::Ref<ui::RectTransform>>> rt_BGChild;
  std::vector<float> bgY;
  std::vector<engine::Ref<ui::Image>> img_BGChildImage2;
  int bg1 = 0;
  int bg2 = 0;
  bool b_bgChange = false;
  bool b_AutoScroll = false;
  // The screen size the marker was placed for: a resize moves the buttons from under it.
  int markerWidth_ = 0, markerHeight_ = 0;

  // Per button, its graphics (its own image and label first) and the alpha each shows
  // inside the view; the best-stage marker's go with the best button.
  struct Faded {
    engine::Ref<ui::Graphic> graphic;
    float alpha;
  };
  std::vector<std::vector<Faded>> buttonGraphics_;
  std::vector<Faded> markerGraphics_;
  std::vector<float> shown_;  // the fade each button has now, 1 at rest
  float fitScale_ = 1;
  float arrowX_ = 0;       // the arrows' distance from the middle as the scene sets it
  float neededWidth_ = 0;  // the canvas width the panel and the arrows need at full size
  int fittedWidth_ = 0, fittedHeight_ = 0;
  int pressedLocked_ = -1;  // the locked button a finger went down on, or -1
  engine::Vector2 pressedAt_;
  int shaking_ = -1;  // the button a tap shakes now, and where it rests
  engine::Vector2 shakeRest_;
  int shakes_ = 0;  // counts the shakes started: only the latest moves the button
  engine::Ref<engine::GameObject> notice_;
  engine::Ref<ui::Text> noticeText_;
  int notices_ = 0;  // counts the notices started: only the latest hides it
};
