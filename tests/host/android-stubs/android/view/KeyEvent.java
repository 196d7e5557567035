package android.view;
public class KeyEvent {
    public static final int ACTION_DOWN = 0;
    public static final int KEYCODE_ENTER = 66;
    public static final int KEYCODE_DEL = 67;
    public final int getAction() { throw new RuntimeException("stub"); }
    public final int getKeyCode() { throw new RuntimeException("stub"); }
    public int getUnicodeChar() { throw new RuntimeException("stub"); }
}
