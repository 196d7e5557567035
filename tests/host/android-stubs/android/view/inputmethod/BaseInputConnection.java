package android.view.inputmethod;
public class BaseInputConnection implements InputConnection {
    public BaseInputConnection(android.view.View targetView, boolean fullEditor) {}
    public boolean commitText(CharSequence text, int newCursorPosition) { throw new RuntimeException("stub"); }
    public boolean deleteSurroundingText(int beforeLength, int afterLength) { throw new RuntimeException("stub"); }
    public boolean performEditorAction(int actionCode) { throw new RuntimeException("stub"); }
    public boolean sendKeyEvent(android.view.KeyEvent event) { throw new RuntimeException("stub"); }
}
