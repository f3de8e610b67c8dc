#pragma once
#include <functional>
#include <memory>

// An object made the first time it is used and kept from then on: the windows and helpers of a
// command are built when the command first runs, not with the main window, so that the start
// pays only for what its first screen shows. The maker gives the object a parent (the main
// window) that owns it; copies of the handle share the one object.
//
//     auto window = onFirstUse<TFprikaz>([&] { return new TFprikaz(session, &main); });
//     wireAction(main, name, dialogs, [window] { window->exec(); });
template <class T> class OnFirstUse {
public:
    explicit OnFirstUse(std::function<T*()> make) : shared_(std::make_shared<Shared>(std::move(make))) {}

    T& operator*() const {
        // A maker that throws leaves nothing made: the next use tries again.
        if (!shared_->object)
            shared_->object = shared_->make();
        return *shared_->object;
    }
    T* operator->() const { return &**this; }
    // The object when it has been made, else nullptr (without making it).
    T* ifMade() const { return shared_->object; }

private:
    struct Shared {
        explicit Shared(std::function<T*()> m) : make(std::move(m)) {}
        std::function<T*()> make;
        T* object = nullptr;
    };
    std::shared_ptr<Shared> shared_;
};

template <class T, class Make> OnFirstUse<T> onFirstUse(Make make) {
    return OnFirstUse<T>(std::function<T*()>(std::move(make)));
}
