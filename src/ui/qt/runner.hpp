#pragma once

#include <QApplication>
#include <QBackingStore>
#include <QMetaObject>
#include <QWidget>

#include <algorithm>
#include <concepts>
#include <deque>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "ui/element.hpp"
#include "ui/qt/application.hpp"
#include "ui/qt/first_frame.hpp"
#include "ui/qt/mailbox.hpp"
#include "ui/qt/renderer.hpp"
#include "ui/qt/task_threads.hpp"
#include "ui/qt/worker_pool.hpp"
#include "ui/style/palette.hpp"
#include "ui/task.hpp"

namespace ui::qt {

// What the runner needs of an application: its message, task and services types; update
// (returning nothing, one task, an optional one or a range of them); view, title and theme; and
// `run(task, services)` found by argument lookup (see ui/task.hpp).
template <class A>
concept Application = requires(A& app, const A& view_of, typename A::Message message, const typename A::Task& task,
                               typename A::Services& services) {
    app.update(std::move(message));
    { view_of.view() } -> std::convertible_to<Element<typename A::Message>>;
    { view_of.title() } -> std::convertible_to<std::string>;
    { view_of.theme() } -> std::convertible_to<Theme>;
    { run(task, services) } -> std::convertible_to<typename A::Message>;
};

// Runs an application's loop on the main thread. Messages from widgets, finished tasks and
// other threads (through a Poster) are queued and handled in batches in arrival order: each
// goes to update, whose tasks start on the worker pool (or on a thread of their own when
// `runs_long(task)` says so); after the batch the runner reads the title (setting the window
// text only when it changed), applies the theme (window palette and the palette flag), asks
// for the view and renders it.
//
// Shutdown (destruction): the mailbox closes, so results and posts still to come, and those
// queued but not handled, are dropped; `services.shutdown()` is called when the services have
// one (so long tasks waiting on a child can end); tasks not started are dropped; then the pool
// and the task threads are joined, and the services go last.
template <Application App>
class Runner {
public:
    using Message = typename App::Message;
    using Task = typename App::Task;
    using Services = typename App::Services;

    // Creates the Qt application (main thread) with the settings' name and font, the worker
    // pool (`settings.worker_threads`, or one per logical processor), the application state
    // through `init` and the window titled with the state's title; then applies the theme,
    // starts the tasks and renders the first view. `init` is called with no argument, with the
    // Poster, or with the Poster and the services (to hand the poster to them before any task
    // runs), and returns the state and its start-up tasks. `services` may be left out when
    // Services is default-constructible. The same as `prepare`, then `start`.
    template <class Init>
    static std::expected<std::unique_ptr<Runner>, RunError> create(const WindowSettings& settings, Init&& init,
                                                                    std::unique_ptr<Services> services = nullptr) {
        auto runner = prepare(settings, std::move(services));
        if (runner) {
            (*runner)->start(std::forward<Init>(init));
        }
        return runner;
    }

    // What needs no state: the Qt application, the worker pool and the window at its size with
    // its native window, still hidden. `start` gives it its state.
    static std::expected<std::unique_ptr<Runner>, RunError> prepare(const WindowSettings& settings,
                                                                     std::unique_ptr<Services> services = nullptr) {
        ensure_application(settings);
        if (!on_gui_thread()) {
            return std::unexpected(RunError{RunError::Kind::Window, "the window must be created on the main thread"});
        }
        if (services == nullptr) {
            if constexpr (std::is_default_constructible_v<Services>) {
                services = std::make_unique<Services>();
            } else {
                return std::unexpected(RunError{RunError::Kind::Executor, "no services for the tasks"});
            }
        }
        auto pool = WorkerPool::create(settings.worker_threads != 0 ? settings.worker_threads : WorkerPool::default_size());
        if (!pool) {
            return std::unexpected(RunError{RunError::Kind::Executor, pool.error()});
        }
        std::unique_ptr<Runner> runner(new Runner(std::move(services), std::move(*pool)));
        QWidget& window = runner->window();
        window.setMinimumSize(settings.min_width, settings.min_height);
        window.resize(settings.width, settings.height);
        window.setAttribute(Qt::WA_InputMethodEnabled, true);
        (void)window.winId();
        return runner;
    }

    // Before `start`: renders `tree` in `theme` into the hidden window, so the widgets and
    // layouts that the first view shares with it exist before the state does. Its widgets send
    // no messages.
    void warm(Element<Message> tree, Theme theme) {
        if (app_) {
            return;
        }
        THEME_IS_LIGHT = theme == Theme::Light ? 1 : 0;
        renderer_.render(std::move(tree));
    }

    // Paints the hidden window into its own backing store, which nothing shows until the
    // window is exposed and repainted: the shadows and glyphs it draws are made, and the
    // store's memory is allocated and touched, before its first frame. Paints in bands from the
    // top and stops between two once `stop` says so (what is left is painted on exposure).
    template <class Stop = bool (*)()>
    void paint_off_screen(Stop&& stop = [] { return false; }) const {
        QWidget& top = window();
        QBackingStore* store = top.backingStore();
        if (store == nullptr) {
            return;
        }
        const QRect all(QPoint(0, 0), top.size());
        store->resize(top.size());
        store->beginPaint(all);
        const int band = std::max(1, (all.height() + OFF_SCREEN_BANDS - 1) / OFF_SCREEN_BANDS);
        for (int y = 0; y < all.height() && !stop(); y += band) {
            const QRect part(0, y, all.width(), std::min(band, all.height() - y));
            top.render(store->paintDevice(), part.topLeft(), QRegion(part));
        }
        store->endPaint();
    }

    // Gives the prepared runner its state through `init` (see `create`), titles the window,
    // applies the theme, starts the tasks and renders the first view. Once only.
    template <class Init>
    void start(Init&& init) {
        auto [app, tasks] = call_init(std::forward<Init>(init), poster(), *services_);
        app_.emplace(std::move(app));
        set_title();
        apply_app_theme();
        start_all(std::move(tasks));
        renderer_.render(app_->view());
    }

    ~Runner() {
        mailbox_->close();
        if constexpr (requires { services_->shutdown(); }) {
            services_->shutdown();
        }
        pool_.reset();  // joins the workers while the window and the services still exist
        threads_.reset();
    }
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // Shows the window with its first frame painted and runs the event loop until it is closed.
    int exec() {
        show_painted(window());
        return QApplication::exec();
    }

    // Queues a message for the next batch. Any thread.
    void post(Message message) { mailbox_->post(std::move(message)); }
    // A handle for other threads to post with; its posts are dropped once the runner is gone.
    Poster<Message> poster() const { return Poster<Message>(mailbox_); }

    const App& app() const { return *app_; }
    Services& services() const { return *services_; }
    QWidget& window() const { return *renderer_.widget(); }
    const Renderer<Message>& renderer() const { return renderer_; }
    std::size_t worker_count() const { return pool_->size(); }
    // How many times the window text was set (the first time included).
    std::size_t title_updates() const { return title_updates_; }
    std::size_t batches() const { return batches_; }

private:
    Runner(std::unique_ptr<Services> services, std::unique_ptr<WorkerPool> pool)
        : services_(std::move(services)),
          mailbox_(std::make_shared<Mailbox<Message>>([this] { wake(); })),
          renderer_([this](Message m) {
              if (app_) post(std::move(m));
          }),
          pool_(std::move(pool)),
          threads_(std::make_unique<TaskThreads>()) {}

    template <class Init>
    static auto call_init(Init&& init, Poster<Message> poster, Services& services) {
        if constexpr (std::is_invocable_v<Init, Poster<Message>, Services&>) {
            return std::forward<Init>(init)(std::move(poster), services);
        } else if constexpr (std::is_invocable_v<Init, Poster<Message>>) {
            return std::forward<Init>(init)(std::move(poster));
        } else {
            return std::forward<Init>(init)();
        }
    }

    // Any thread, under the mailbox's lock: the batch runs on the main thread.
    void wake() {
        QMetaObject::invokeMethod(renderer_.widget(), [this] { run_batch(); }, Qt::QueuedConnection);
    }

    void run_batch() {
        std::deque<Message> batch = mailbox_->take();
        for (Message& message : batch) {
            if constexpr (std::is_void_v<decltype(app_->update(std::move(message)))>) {
                app_->update(std::move(message));
            } else {
                start_all(app_->update(std::move(message)));
            }
        }
        ++batches_;
        set_title();
        apply_app_theme();
        renderer_.render(app_->view());
    }

    void set_title() {
        std::string title = app_->title();
        if (title_updates_ == 0 || title != last_title_) {
            window().setWindowTitle(QString::fromStdString(title));
            last_title_ = std::move(title);
            ++title_updates_;
        }
    }

    // The palette flag is written before every view pass; the window palette only on a change.
    void apply_app_theme() {
        const Theme theme = app_->theme();
        THEME_IS_LIGHT = theme == Theme::Light ? 1 : 0;
        if (theme != theme_) {
            theme_ = theme;
            apply_theme(window(), theme);
        }
    }

    void start(Task task) {
        if constexpr (requires { static_cast<bool>(task); }) {
            if (!static_cast<bool>(task)) {
                return;  // an empty function
            }
        }
        bool own_thread = false;
        if constexpr (requires { { runs_long(task) } -> std::convertible_to<bool>; }) {
            own_thread = runs_long(task);
        }
        auto job = [task = std::move(task), services = services_.get(), poster = poster()] {
            poster.post(run(task, *services));
        };
        if (!own_thread || !threads_->start(job)) {
            pool_->submit(std::move(job));  // a thread that cannot start leaves the task to the pool
        }
    }

    template <class R>
    void start_all(R&& tasks) {
        using T = std::remove_cvref_t<R>;
        if constexpr (std::is_same_v<T, std::nullopt_t>) {
        } else if constexpr (std::is_convertible_v<T, Task>) {
            start(Task(std::forward<R>(tasks)));
        } else if constexpr (requires { tasks.has_value(); *tasks; }) {
            if (tasks.has_value()) {
                start_all(std::move(*tasks));
            }
        } else {
            for (auto& task : tasks) {
                start_all(std::move(task));
            }
        }
    }

    static constexpr int OFF_SCREEN_BANDS = 8;

    std::unique_ptr<Services> services_;  // first: destroyed after every thread that uses it
    std::shared_ptr<Mailbox<Message>> mailbox_;
    std::optional<App> app_;
    Renderer<Message> renderer_;
    std::string last_title_;
    std::size_t title_updates_ = 0;
    std::size_t batches_ = 0;
    std::optional<Theme> theme_;
    std::unique_ptr<WorkerPool> pool_;
    std::unique_ptr<TaskThreads> threads_;
};

}  // namespace ui::qt
