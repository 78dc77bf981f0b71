// ThreadSanitizer (the sanitizer build) sees only our own code: Qt's libraries are not
// instrumented, so memory that Qt's own helper threads (the thread pool, Qt Test's watchdog,
// the GLib event loop) allocate and free through Qt's internal locks would show as races.
// Allocations and locks made from inside Qt's own code are left out; our code stays checked,
// and every hand-off of ours goes through our own (instrumented) mutexes: UiThreadCall's and
// BatchReport's. Linked into every test program of the desktop program directly, not through a
// library, where the linker could leave it out.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n"
           "called_from_lib:libQt6Widgets.so.6\n"
           "called_from_lib:libQt6Test.so.6\n"
           "called_from_lib:libglib-2.0.so.0\n"
           // Qt Test's watchdog ends its wait condition at exit, inside Qt alone.
           "race:QWaitCondition\n";
}
