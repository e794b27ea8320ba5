#pragma once

#include <QApplication>
#include <QMetaObject>
#include <QWidget>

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
#include "ui/qt/renderer.hpp"
#include "ui/qt/worker_pool.hpp"
#include "ui/task.hpp"

namespace ui::qt {

// What the runner needs of an application: a message type, update (which may return tasks:
// nothing, one `Task`, an optional one or a range of them), view, title and theme.
template <class A>
concept Application = requires(A& app, const A& view_of, typename A::Message message) {
    app.update(std::move(message));
    { view_of.view() } -> std::convertible_to<Element<typename A::Message>>;
    { view_of.title() } -> std::convertible_to<std::string>;
    { view_of.theme() } -> std::convertible_to<Theme>;
};

// Runs an application's loop on the main thread. Messages from widgets and finished tasks are
// queued and handled in batches in arrival order: each goes to update, whose tasks start on the
// worker pool; after the batch the runner reads the title (setting the window text only when
// it changed), applies the theme, asks for the view and renders it.
template <Application App>
class Runner {
public:
    using Message = typename App::Message;

    // Creates the application object (main thread), the worker pool, the application state
    // through `init` (returning the state and its start-up tasks), the window titled with the
    // state's title, then applies the theme, starts the tasks and renders the first view.
    template <class Init>
    static std::expected<std::unique_ptr<Runner>, RunError> create(const WindowSettings& settings, Init&& init) {
        ensure_application(settings);
        if (!on_gui_thread()) {
            return std::unexpected(RunError{RunError::Kind::Window, "the window must be created on the main thread"});
        }
        auto pool = WorkerPool::create(WorkerPool::default_size());
        if (!pool) {
            return std::unexpected(RunError{RunError::Kind::Executor, pool.error()});
        }
        std::unique_ptr<Runner> runner(new Runner(std::move(*pool)));
        auto [app, tasks] = std::forward<Init>(init)();
        runner->app_.emplace(std::move(app));
        runner->set_title();
        QWidget& window = runner->window();
        window.resize(settings.width, settings.height);
        window.setAttribute(Qt::WA_InputMethodEnabled, true);
        runner->theme_ = runner->app_->theme();
        apply_theme(window, *runner->theme_);
        runner->start_all(std::move(tasks));
        runner->renderer_.render(runner->app_->view());
        return runner;
    }

    ~Runner() {
        pool_.reset();  // joins the workers while the window that receives their results still exists
    }
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // Shows the window and runs the event loop until the window is closed.
    int exec() {
        window().show();
        return QApplication::exec();
    }

    // Queues a message for the next batch. Main thread only; tasks post through the pool.
    void post(Message message) {
        queue_.push_back(std::move(message));
        if (!scheduled_) {
            scheduled_ = true;
            QMetaObject::invokeMethod(renderer_.widget(), [this] { run_batch(); }, Qt::QueuedConnection);
        }
    }

    const App& app() const { return *app_; }
    QWidget& window() const { return *renderer_.widget(); }
    const Renderer<Message>& renderer() const { return renderer_; }
    std::size_t worker_count() const { return pool_->size(); }
    // How many times the window text was set (the first time included).
    std::size_t title_updates() const { return title_updates_; }
    std::size_t batches() const { return batches_; }

private:
    explicit Runner(std::unique_ptr<WorkerPool> pool)
        : renderer_([this](Message m) { post(std::move(m)); }), pool_(std::move(pool)) {}

    void run_batch() {
        scheduled_ = false;
        std::deque<Message> batch;
        batch.swap(queue_);
        for (Message& message : batch) {
            if constexpr (std::is_void_v<decltype(app_->update(std::move(message)))>) {
                app_->update(std::move(message));
            } else {
                start_all(app_->update(std::move(message)));
            }
        }
        ++batches_;
        set_title();
        const Theme theme = app_->theme();
        if (theme != theme_) {
            theme_ = theme;
            apply_theme(window(), theme);
        }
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

    void start(Task<Message> task) {
        QWidget* receiver = renderer_.widget();
        pool_->submit([this, receiver, task = std::move(task)] {
            Message result = task();
            QMetaObject::invokeMethod(
                receiver, [this, m = std::move(result)]() mutable { post(std::move(m)); }, Qt::QueuedConnection);
        });
    }

    template <class R>
    void start_all(R&& tasks) {
        using T = std::remove_cvref_t<R>;
        if constexpr (std::is_convertible_v<T, Task<Message>> && !std::is_same_v<T, std::nullopt_t>) {
            Task<Message> task = std::forward<R>(tasks);
            if (task) {
                start(std::move(task));
            }
        } else if constexpr (requires { tasks.has_value(); *tasks; }) {
            if (tasks.has_value()) {
                start_all(std::move(*tasks));
            }
        } else if constexpr (std::is_same_v<T, std::nullopt_t>) {
        } else {
            for (auto& task : tasks) {
                start_all(std::move(task));
            }
        }
    }

    std::optional<App> app_;
    Renderer<Message> renderer_;
    std::deque<Message> queue_;
    bool scheduled_ = false;
    std::string last_title_;
    std::size_t title_updates_ = 0;
    std::size_t batches_ = 0;
    std::optional<Theme> theme_;
    std::unique_ptr<WorkerPool> pool_;  // last: destroyed (joined) first
};

}  // namespace ui::qt
