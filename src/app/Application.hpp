#pragma once
// Base of the application objects: one init, run, fini sequence.

namespace Orvy {

class Application {
public:
    virtual ~Application() = default;
    virtual void init() {}
    virtual void run() = 0;
    virtual void fini() {}

    // init, run and fini in this order; an exception skips the rest.
    void execute() {
        init();
        run();
        fini();
    }
};

}  // namespace Orvy
