#include "platform/webkit/webkit_host.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <optional>
#include <string>

namespace engine::webkit {

using Report = engine::WebViewObject::Report;

namespace {

enum class Gtk { NotTried, Running, Failed };
Gtk gGtk = Gtk::NotTried;

// The asset folder of the engine that opened a page last: shipped pages come from it.
std::filesystem::path gShippedAssets;

const char* ShippedPageType(const std::filesystem::path& file) {
  const std::string ext = file.extension().string();
  if (ext == ".html") return "text/html";
  if (ext == ".css") return "text/css";
  if (ext == ".js") return "text/javascript";
  if (ext == ".png") return "image/png";
  if (ext == ".svg") return "image/svg+xml";
  return "application/octet-stream";
}

// Answers a request for a shipped page with its file, or with "not found".
void ServeShippedPage(WebKitURISchemeRequest* request, gpointer) {
  const gchar* uri = webkit_uri_scheme_request_get_uri(request);
  const std::filesystem::path file = engine::ShippedPageFile(uri ? uri : "", gShippedAssets);
  gchar* contents = nullptr;
  gsize length = 0;
  if (file.empty() || !g_file_get_contents(file.c_str(), &contents, &length, nullptr)) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no shipped page at %s", uri ? uri : "");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  GInputStream* stream = g_memory_input_stream_new_from_data(contents, static_cast<gssize>(length), g_free);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(length), ShippedPageType(file));
  g_object_unref(stream);
}

// No page may save a file on the player's machine: a download is stopped however it
// started (a link with "download", a response the view cannot show).
void RefuseDownload(WebKitWebContext*, WebKitDownload* download, gpointer) {
  WebKitURIRequest* request = webkit_download_get_request(download);
  const gchar* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  webkit_download_cancel(download);
  engine::Log("web view: a download of " + engine::ShortenForLog(uri ? uri : "", 200) + " was refused");
}

// GTK can be started once per process; the answer holds for the rest of it.
bool StartGtk() {
  if (gGtk == Gtk::NotTried) {
    // GTK would otherwise switch the C locale to the user's, and numbers in scene files
    // and dumps would be read and written with the wrong decimal separator.
    gtk_disable_setlocale();
    gGtk = gtk_init_check(nullptr, nullptr) ? Gtk::Running : Gtk::Failed;
    if (gGtk == Gtk::Running) {
      const std::string scheme(engine::kShippedPageScheme);
      webkit_web_context_register_uri_scheme(webkit_web_context_get_default(), scheme.c_str(), ServeShippedPage,
                                             nullptr, nullptr);
      g_signal_connect(webkit_web_context_get_default(), "download-started", G_CALLBACK(RefuseDownload), nullptr);
    }
  }
  return gGtk == Gtk::Running;
}

// Events that GTK has waiting are handled in one go, up to a bound so that a busy page
// cannot stall the frame.
constexpr int kMaxEventsPerFrame = 500;

}  // namespace

struct WebKitHost::Shared {
  bool backKey = false;    // Escape or a close request in a page's window since the last frame
  Page* latest = nullptr;  // cleared by the page when it closes
};

class WebKitHost::Page final : public engine::WebViewObject::Page {
 public:
  Page(std::shared_ptr<Shared> shared, PageOptions options, std::optional<engine::DesktopBox> gameWindow)
      : shared_(std::move(shared)), options_(std::move(options)) {
    const engine::InputState& input = engine::Current().input();
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window_), "Twin Orbs");
    gtk_window_set_default_size(GTK_WINDOW(window_), input.screenWidth(), input.screenHeight());
    // Asked before it is shown: with no window manager this is where it opens; one that
    // places windows itself may still choose.
    if (gameWindow) {
      const engine::DesktopBox at = engine::CentredOver(*gameWindow, input.screenWidth(), input.screenHeight());
      gtk_window_move(GTK_WINDOW(window_), at.x, at.y);
    }

    view_ = WEBKIT_WEB_VIEW(webkit_web_view_new());
    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    // A welcome page needs no GPU, and headless X servers often have none to give.
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    if (!options_.userAgent.empty()) webkit_settings_set_user_agent(settings, options_.userAgent.c_str());
    if (options_.transparent) {
      const GdkRGBA clear{0, 0, 0, 0};
      webkit_web_view_set_background_color(view_, &clear);
    }

    content_ = webkit_web_view_get_user_content_manager(view_);
    g_signal_connect(content_, "script-message-received::game", G_CALLBACK(OnScriptMessage), this);
    webkit_user_content_manager_register_script_message_handler(content_, "game");

    g_signal_connect(view_, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(OnLoadChanged), this);
    g_signal_connect(view_, "load-failed", G_CALLBACK(OnLoadFailed), this);
    g_signal_connect(window_, "key-press-event", G_CALLBACK(OnKeyPress), this);
    g_signal_connect(window_, "delete-event", G_CALLBACK(OnDeleteRequest), this);

    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    shared_->latest = this;
  }

  ~Page() override {
    if (shared_->latest == this) shared_->latest = nullptr;
    // Nothing may report from here on: the view goes with its window, and WebKit would
    // otherwise tell us about the loads it cancels on the way.
    g_signal_handlers_disconnect_by_data(content_, this);
    g_signal_handlers_disconnect_by_data(view_, this);
    g_signal_handlers_disconnect_by_data(window_, this);
    Drop();
    gtk_widget_destroy(window_);
  }

  GtkWidget* window() const { return window_; }

  void LoadURL(const std::string& url) override {
    Drop();
    webkit_web_view_load_uri(view_, url.c_str());
  }

  void SetVisible(bool visible) override {
    if (visible) {
      gtk_widget_show_all(window_);
    } else {
      gtk_widget_hide(window_);
    }
  }

  void SetMargins(int left, int top, int right, int bottom) override {
    GtkWidget* w = GTK_WIDGET(view_);
    gtk_widget_set_margin_start(w, left);
    gtk_widget_set_margin_top(w, top);
    gtk_widget_set_margin_end(w, right);
    gtk_widget_set_margin_bottom(w, bottom);
  }

  bool CanGoBack() const override { return webkit_web_view_can_go_back(view_); }

  void GoBack() override {
    if (Unseen()) {
      Drop();
    } else if (CanGoBack()) {
      webkit_web_view_go_back(view_);
    }
  }

  void StartedHandled() override {
    ++startedHandled_;
    if (Unseen()) return;
    // The game has seen the load start and let it be: it goes on as if never held.
    if (waiting_) {
      webkit_policy_decision_use(waiting_);
      g_object_unref(waiting_);
      waiting_ = nullptr;
    }
    if (heldError_) {
      std::string error = std::move(*heldError_);
      heldError_.reset();
      Tell(Report::Kind::Error, std::move(error));
    }
  }

  void RunScript(const std::string& script) {
    webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  }

 private:
  void Tell(Report::Kind kind, std::string text) { options_.report({kind, std::move(text)}); }

  // Tells the game where the load under way goes, once per load.
  void Announce(const char* uri) {
    if (announced_) return;
    announced_ = true;
    ++startedReported_;
    Tell(Report::Kind::Started, uri ? uri : "");
  }

  // A load the game was told of and has not yet seen start.
  bool Unseen() const { return startedHandled_ < startedReported_; }

  // Stops the load under way and forgets what it held: nothing of it shows, and its end
  // (a cancelled load) is no failure.
  void Drop() {
    if (waiting_) {
      webkit_policy_decision_ignore(waiting_);
      g_object_unref(waiting_);
      waiting_ = nullptr;
    }
    heldError_.reset();
    if (webkit_web_view_is_loading(view_)) webkit_web_view_stop_loading(view_);
  }

  // Only the page's own loads are reported: WebKit's navigation decisions do not tell the
  // main frame's from a frame's inside the page, but a response does, and the view's load
  // signals are the main frame's. A load is announced where its address is first known
  // for sure (its response, or its failure; the view's address at its start is often the
  // page before) and held there until the game has seen it start.
  static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer self) {
    auto* page = static_cast<Page*>(self);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
      // What the view cannot show, WebKit would save as a file: refused instead.
      auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      if (!webkit_response_policy_decision_is_mime_type_supported(response)) {
        const gchar* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
        engine::Log("web view: a download of " + engine::ShortenForLog(uri ? uri : "", 200) + " was refused");
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
      if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return FALSE;
      page->Announce(webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response)));
      if (!page->Unseen()) return FALSE;
      if (page->waiting_) g_object_unref(page->waiting_);
      page->waiting_ = WEBKIT_POLICY_DECISION(g_object_ref(decision));
      return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      // The view has no second window: a link meant for one opens in this view instead.
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      webkit_policy_decision_ignore(decision);
      page->LoadURL(uri ? uri : "");
      return TRUE;
    }
    // A navigation of any frame goes ahead; the main frame's is announced at its response.
    return FALSE;
  }

  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
    auto* page = static_cast<Page*>(self);
    switch (event) {
      case WEBKIT_LOAD_STARTED:
        page->failed_ = false;
        page->announced_ = false;
        break;
      case WEBKIT_LOAD_REDIRECTED:
        break;
      case WEBKIT_LOAD_COMMITTED: {
        // A load that showed without a response to decide on is still announced, only too
        // late to be dropped.
        page->Announce(webkit_web_view_get_uri(view));
        WebKitWebResource* resource = webkit_web_view_get_main_resource(view);
        WebKitURIResponse* response = resource ? webkit_web_resource_get_response(resource) : nullptr;
        const guint status = response ? webkit_uri_response_get_status_code(response) : 0;
        if (status >= 400) page->Tell(Report::Kind::HttpError, std::to_string(status));
        break;
      }
      case WEBKIT_LOAD_FINISHED:
        if (!page->failed_) {
          const gchar* uri = webkit_web_view_get_uri(view);
          page->Tell(Report::Kind::Loaded, uri ? uri : "");
        }
        break;
    }
  }

  static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self) {
    auto* page = static_cast<Page*>(self);
    page->failed_ = true;
    // Loads that we stopped ourselves (a dropped navigation, a new one) are no failure.
    const bool ours =
        g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
        g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
    if (ours) return TRUE;
    page->Announce(uri);
    std::string text = error && error->message ? error->message : "the page failed to load";
    // A load the game may still drop (a store link offline) has not failed for it yet.
    if (page->Unseen()) {
      page->heldError_ = std::move(text);
    } else {
      page->Tell(Report::Kind::Error, std::move(text));
    }
    return TRUE;  // no built-in error page: the game decides what happens next
  }

  static void OnScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    gchar* text = jsc_value_to_string(value);
    static_cast<Page*>(self)->Tell(Report::Kind::Message, text ? text : "");
    g_free(text);
  }

  static gboolean OnKeyPress(GtkWidget*, GdkEventKey* key, gpointer self) {
    if (key->keyval != GDK_KEY_Escape) return FALSE;
    static_cast<Page*>(self)->shared_->backKey = true;
    return TRUE;
  }

  static gboolean OnDeleteRequest(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<Page*>(self)->shared_->backKey = true;
    return TRUE;  // the game closes the page when it is done with it
  }

  std::shared_ptr<Shared> shared_;
  PageOptions options_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  WebKitPolicyDecision* waiting_ = nullptr;  // the response of a load the game has not yet seen start
  std::optional<std::string> heldError_;     // the failure of such a load
  int startedReported_ = 0;
  int startedHandled_ = 0;
  bool announced_ = false;  // the load under way was announced
  bool failed_ = false;     // the load under way failed
};

WebKitHost::WebKitHost() : shared_(std::make_shared<Shared>()) {}
WebKitHost::~WebKitHost() = default;

std::unique_ptr<engine::WebViewObject::Page> WebKitHost::Open(PageOptions options, std::string& error) {
  if (!StartGtk()) {
    error = "WebKitGTK cannot start: no display to open a window on";
    return nullptr;
  }
  gShippedAssets = engine::Current().config().assetDir;
  return std::make_unique<Page>(shared_, std::move(options), GameWindow());
}

std::optional<engine::DesktopBox> WebKitHost::LatestWindowPlace() const {
  if (!shared_->latest) return std::nullopt;
  engine::DesktopBox box;
  gtk_window_get_position(GTK_WINDOW(shared_->latest->window()), &box.x, &box.y);
  gtk_window_get_size(GTK_WINDOW(shared_->latest->window()), &box.width, &box.height);
  return box;
}

void WebKitHost::Input(engine::Engine& engine) {
  if (gGtk != Gtk::Running) return;
  for (int i = 0; i < kMaxEventsPerFrame && g_main_context_iteration(nullptr, FALSE); ++i) {
  }
  if (shared_->backKey) {
    shared_->backKey = false;
    engine::InputEvent back;
    back.kind = engine::InputEvent::Kind::BackKey;
    engine.input().Apply(back);
  }
}

void WebKitHost::RunScript(const std::string& script) {
  if (shared_->latest) shared_->latest->RunScript(script);
}

}  // namespace engine::webkit
