package android.content;
public abstract class Context {
    public static final String AUDIO_SERVICE = "audio";
    public static final String CLIPBOARD_SERVICE = "clipboard";
    public static final String INPUT_METHOD_SERVICE = "input_method";
    public abstract java.io.File getFilesDir();
    public abstract Context getApplicationContext();
    public abstract Object getSystemService(String name);
    public abstract android.content.res.AssetManager getAssets();
}
