package android.view;
public final class MotionEvent {
    public static final int ACTION_DOWN = 0, ACTION_UP = 1, ACTION_MOVE = 2, ACTION_CANCEL = 3;
    public static final int ACTION_POINTER_DOWN = 5, ACTION_POINTER_UP = 6;
    public final int getActionIndex() { throw new RuntimeException("stub"); }
    public final int getActionMasked() { throw new RuntimeException("stub"); }
    public final int getPointerCount() { throw new RuntimeException("stub"); }
    public final int getPointerId(int pointerIndex) { throw new RuntimeException("stub"); }
    public final float getX(int pointerIndex) { throw new RuntimeException("stub"); }
    public final float getY(int pointerIndex) { throw new RuntimeException("stub"); }
}
