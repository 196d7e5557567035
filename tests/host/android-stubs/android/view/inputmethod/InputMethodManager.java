package android.view.inputmethod;
public final class InputMethodManager {
    public static final int SHOW_IMPLICIT = 0x0001;
    public boolean showSoftInput(android.view.View view, int flags) { throw new RuntimeException("stub"); }
    public boolean hideSoftInputFromWindow(android.os.IBinder windowToken, int flags) { throw new RuntimeException("stub"); }
    public void restartInput(android.view.View view) {}
}
