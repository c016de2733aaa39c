// The stage select screen: 100 stage buttons on ten pages in a horizontal paging view.
// Stages up to clearStage can be pressed, the rest are dimmed and inert; cleared stages
// carry a check (a "Cleared" child the screen adds to each button); a marker sits on
// the best stage, dots show the page, and the view always comes to rest exactly on a page
// through a short eased snap. Every page has its own full-screen background, which fades
// and lifts its decoration in while the view approaches that page.
#pragma once

#include <optional>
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
  void Out();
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
};
