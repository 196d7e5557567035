package android.media;
public class AudioManager {
    public static final int STREAM_MUSIC = 3;
    public static final int AUDIOFOCUS_GAIN = 1;
    public static final int AUDIOFOCUS_LOSS = -1;
    public static final int AUDIOFOCUS_REQUEST_GRANTED = 1;
    public int requestAudioFocus(AudioFocusRequest focusRequest) { throw new RuntimeException("stub"); }
    public int requestAudioFocus(OnAudioFocusChangeListener l, int streamType, int durationHint) { throw new RuntimeException("stub"); }
    public int abandonAudioFocusRequest(AudioFocusRequest focusRequest) { throw new RuntimeException("stub"); }
    public int abandonAudioFocus(OnAudioFocusChangeListener l) { throw new RuntimeException("stub"); }
    public interface OnAudioFocusChangeListener { void onAudioFocusChange(int focusChange); }
}
