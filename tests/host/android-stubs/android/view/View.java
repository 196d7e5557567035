package android.view;
public class View {
    public static final int SYSTEM_UI_FLAG_LAYOUT_STABLE = 0x100;
    public static final int SYSTEM_UI_FLAG_LAYOUT_HIDE_NAVIGATION = 0x200;
    public static final int SYSTEM_UI_FLAG_LAYOUT_FULLSCREEN = 0x400;
    public View(android.content.Context context) {}
    public void setSystemUiVisibility(int visibility) {}
    public void setOnApplyWindowInsetsListener(OnApplyWindowInsetsListener listener) {}
    public void requestApplyInsets() {}
    public android.content.Context getContext() { throw new RuntimeException("stub"); }
    public void setFocusable(boolean focusable) {}
    public void setFocusableInTouchMode(boolean focusableInTouchMode) {}
    public final boolean requestFocus() { throw new RuntimeException("stub"); }
    public android.os.IBinder getWindowToken() { throw new RuntimeException("stub"); }
    public boolean onCheckIsTextEditor() { throw new RuntimeException("stub"); }
    public android.view.inputmethod.InputConnection onCreateInputConnection(android.view.inputmethod.EditorInfo outAttrs) { throw new RuntimeException("stub"); }
    public boolean onKeyDown(int keyCode, KeyEvent event) { throw new RuntimeException("stub"); }
    public interface OnApplyWindowInsetsListener { WindowInsets onApplyWindowInsets(View v, WindowInsets insets); }
}
