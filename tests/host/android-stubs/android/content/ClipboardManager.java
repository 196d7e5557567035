package android.content;
public class ClipboardManager {
    public void setPrimaryClip(ClipData clip) {}
    public ClipData getPrimaryClip() { throw new RuntimeException("stub"); }
    public void addPrimaryClipChangedListener(OnPrimaryClipChangedListener what) {}
    public void removePrimaryClipChangedListener(OnPrimaryClipChangedListener what) {}
    public interface OnPrimaryClipChangedListener { void onPrimaryClipChanged(); }
}
