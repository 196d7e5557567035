package android.view;
public final class DisplayCutout {
    public int getSafeInsetLeft() { throw new RuntimeException("stub"); }
    public int getSafeInsetTop() { throw new RuntimeException("stub"); }
    public int getSafeInsetRight() { throw new RuntimeException("stub"); }
    public int getSafeInsetBottom() { throw new RuntimeException("stub"); }
}
