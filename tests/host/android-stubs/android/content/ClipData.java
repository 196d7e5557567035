package android.content;
public class ClipData {
    public static ClipData newPlainText(CharSequence label, CharSequence text) { throw new RuntimeException("stub"); }
    public int getItemCount() { throw new RuntimeException("stub"); }
    public Item getItemAt(int index) { throw new RuntimeException("stub"); }
    public static class Item {
        public CharSequence coerceToText(Context context) { throw new RuntimeException("stub"); }
    }
}
